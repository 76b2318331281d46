// The user's exceptions as the module stand-in looks them up: each word
// once (the first one given holds, as the lists are consulted in order),
// its folded letters and its points packed one after the other in one
// block, found through an open-addressed hash index. A list of millions of
// words costs about its file's size and a lookup what a short list costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contracts/exceptions.h"

namespace components {

class ExceptionTable {
public:
    // Makes room for the words of a list of about bytes bytes (its file's size).
    void reserve_bytes(std::size_t bytes);
    // Adds exception unless its word is held already; true when added (it
    // is then the word numbered size() - 1).
    bool add(const exceptions::Exception& exception);
    // As exceptions::match against every word held: true, with the points
    // copied to points (length bytes, 1 where the word may be divided after
    // that character), when word (length characters, any case, folded
    // through fold) is one of them.
    // With number, the word's number (in the order added) goes there.
    bool find(const uint8_t* word, std::size_t length, const uint8_t* fold, uint8_t* points,
              std::size_t* number = nullptr) const;
    std::size_t size() const { return count_; }

private:
    static uint32_t hash(const uint8_t* letters, std::size_t length);
    // Where in the index the word lies or would go.
    std::size_t slot_of(const uint8_t* letters, std::size_t length) const;
    bool holds_at(uint32_t entry, const uint8_t* letters, std::size_t length) const;
    void grow();

    // per word: its number (4 bytes), its length, its folded letters, then
    // its points as bits
    std::vector<uint8_t> entries_;
    std::vector<uint32_t> index_;  // the entry's offset past its number; 0: free
    std::size_t count_ = 0;
};

}  // namespace components
