// The exception table (see exception_table.h): FNV-1a over the folded
// letters, linear probing in a power-of-two index kept at most three
// quarters full.
#include "components/module/exception_table.h"

namespace components {

namespace {

constexpr uint32_t fnv_offset = 2166136261u;
constexpr uint32_t fnv_prime = 16777619u;
constexpr std::size_t first_index_size = 16;
constexpr std::size_t bits_per_byte = 8;
constexpr std::size_t number_bytes = 4;

std::size_t point_bytes(std::size_t length) { return (length + bits_per_byte - 1) / bits_per_byte; }

}  // namespace

uint32_t ExceptionTable::hash(const uint8_t* letters, std::size_t length) {
    uint32_t h = fnv_offset;
    for (std::size_t i = 0; i < length; ++i) {
        h = (h ^ letters[i]) * fnv_prime;
    }
    return h;
}

bool ExceptionTable::holds_at(uint32_t entry, const uint8_t* letters, std::size_t length) const {
    const uint8_t* held = entries_.data() + entry;
    if (held[0] != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (held[1 + i] != letters[i]) {
            return false;
        }
    }
    return true;
}

std::size_t ExceptionTable::slot_of(const uint8_t* letters, std::size_t length) const {
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hash(letters, length) & mask;
    while (index_[slot] != 0 && !holds_at(index_[slot], letters, length)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void ExceptionTable::grow() {
    std::vector<uint32_t> old;
    old.swap(index_);
    index_.assign(old.empty() ? first_index_size : old.size() * 2, 0);
    for (const uint32_t held : old) {
        if (held != 0) {
            index_[slot_of(entries_.data() + held + 1, entries_[held])] = held;
        }
    }
}

void ExceptionTable::reserve_bytes(std::size_t bytes) {
    // a line holds the word's letters, its hyphens and its line end; its
    // entry the letters, a length, a number and the points' bits: half as
    // much again covers a list of words of ten letters and more
    entries_.reserve(entries_.size() + bytes + bytes / 2);
}

bool ExceptionTable::add(const exceptions::Exception& exception) {
    if ((count_ + 1) * 4 > index_.size() * 3) {
        grow();
    }
    const std::size_t length = exception.length;
    const std::size_t slot = slot_of(exception.letters, length);
    if (index_[slot] != 0) {
        return false;  // the first one given holds
    }
    for (std::size_t byte = 0; byte < number_bytes; ++byte) {
        entries_.push_back(static_cast<uint8_t>(count_ >> (bits_per_byte * byte)));
    }
    const std::size_t at = entries_.size();
    entries_.push_back(exception.length);
    entries_.insert(entries_.end(), exception.letters, exception.letters + length);
    for (std::size_t byte = 0; byte < point_bytes(length); ++byte) {
        uint8_t bits = 0;
        for (std::size_t bit = 0; bit < bits_per_byte && byte * bits_per_byte + bit < length; ++bit) {
            bits |= exception.points[byte * bits_per_byte + bit] != 0 ? uint8_t(1u << bit) : uint8_t(0);
        }
        entries_.push_back(bits);
    }
    index_[slot] = static_cast<uint32_t>(at);  // past the number: never 0
    ++count_;
    return true;
}

bool ExceptionTable::find(const uint8_t* word, std::size_t length, const uint8_t* fold, uint8_t* points,
                          std::size_t* number) const {
    if (count_ == 0 || length > exceptions::longest_word) {
        return false;
    }
    uint8_t letters[exceptions::longest_word];
    for (std::size_t i = 0; i < length; ++i) {
        letters[i] = fold[word[i]];
    }
    const uint32_t held = index_[slot_of(letters, length)];
    if (held == 0) {
        return false;
    }
    const uint8_t* bits = entries_.data() + held + 1 + length;  // past the length and the letters
    for (std::size_t i = 0; i < length; ++i) {
        points[i] = (bits[i / bits_per_byte] >> (i % bits_per_byte)) & 1u;
    }
    if (number != nullptr) {
        *number = 0;
        for (std::size_t byte = 0; byte < number_bytes; ++byte) {
            *number |= std::size_t{entries_[held - number_bytes + byte]} << (bits_per_byte * byte);
        }
    }
    return true;
}

}  // namespace components
