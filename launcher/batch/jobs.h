// Batch runs on several virtual PCs: once the program has started and asks
// for its first key, the process forks workers, each a copy of the PC at
// that point. The words go to the workers in blocks, round the ring, through
// a pipe each; each word's line and warning come back through another pipe
// and are written in the order the words were given, as soon as every word
// before them is done.
//
// A word goes out as its length (4 bytes, little-endian) and its bytes; its
// result comes back as the line's length, the warning's length (both 4
// bytes) and their bytes.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// What the workers need from the batch run that splits its words.
class JobWords {
public:
    virtual ~JobWords() = default;
    // The next word is at hand: next_word would not wait for input.
    virtual bool word_ready() const = 0;
    // The next word; false when there are no more (as a one-job run reads them).
    virtual bool next_word(std::string& word) = 0;
    // The descriptor next_word reads from when no word is at hand; -1: none.
    virtual int input_descriptor() const = 0;
    // In a new worker: take the words from words_in and send results to results_out.
    virtual void become_worker(int words_in, int results_out) = 0;
    // A word's line and warning (empty: none), in the words' order.
    virtual void put(const std::string& line, const std::string& warning) = 0;
    // Lines put so far go out.
    virtual void flush() = 0;
    // Lines could not be written: the run goes no further.
    virtual bool output_lost() const = 0;
};

enum class JobRole {
    done,    // the coordinating process: every word went through, or a signal ended the run
    worker,  // a new worker: go on typing words
};

// Splits the words across jobs workers. failed is set when a worker ended
// before its words were done.
JobRole run_jobs(int jobs, JobWords& words, bool& failed);

// The words of one framed message: appends a word or a result to out.
void append_framed_word(std::string& out, const std::string& word);
void append_framed_result(std::string& out, const std::string& line, const std::string& warning);
// Takes a word from bytes at at when all of it is there.
bool take_framed_word(const std::string& bytes, std::size_t& at, std::string& word);
// Takes a result from bytes at at when all of it is there.
bool take_framed_result(const std::string& bytes, std::size_t& at, std::string& line, std::string& warning);

// The cores this process may run on (at least 1).
int available_cores();

}  // namespace launcher
