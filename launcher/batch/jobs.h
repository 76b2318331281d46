// Batch runs on several virtual PCs: once the program has started and asks
// for its first key, the process forks workers, each a copy of the PC at
// that point. The words go to the workers in blocks, each to the worker
// with the least on its way, through a pipe each; each block's lines and
// warnings come back through another pipe and are written in the order the
// words were given, as soon as every block before them is done.
//
// A block goes out as its kind (one byte), its length (4 bytes,
// little-endian) and its bytes: a piece of the word list as the list holds
// it, every word in it ended by a blank, or one word as it is. Its results
// come back in pieces: a flag (1: the block's last piece), the lines'
// length and the warning's (4 bytes each), the lines, then the warning that
// follows the last of them (empty: none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

// What the workers need from the run that splits its words.
class JobWords {
public:
    virtual ~JobWords() = default;
    // The next word is at hand: next_word would not wait for input.
    virtual bool word_ready() const = 0;
    // The next word; false when there are no more (as a one-job run reads them).
    virtual bool next_word(std::string& word) = 0;
    // Whole words of the list that are at hand, as the list holds them:
    // appends at most most bytes to text, ending with a blank that ends a
    // word. False when the next word is not at hand so (a word given on the
    // command line, the list's first, one that goes past what was read):
    // next_word takes it.
    virtual bool take_list_text(std::string& text, std::size_t most) {
        static_cast<void>(text);
        static_cast<void>(most);
        return false;
    }
    // The descriptor next_word reads from when no word is at hand; -1: none.
    virtual int input_descriptor() const = 0;
    // In a new worker: take the words from words_in and send results to results_out.
    virtual void become_worker(int words_in, int results_out) = 0;
    // Lines and the warning after them (empty: none), in the words' order.
    virtual void put(const std::string& lines, const std::string& warning) = 0;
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

// The kinds of block a worker is given.
enum class JobBlock : char {
    list_text = 'T',  // words of the list, each ended by a blank
    word = 'W',       // one word as it is
};

// Appends a block to out.
void append_job_block(std::string& out, JobBlock kind, std::string_view bytes);
// Takes a block from bytes at at when all of it is there.
bool take_job_block(const std::string& bytes, std::size_t& at, JobBlock& kind, std::string& block);

// A worker's results, a piece at a time: start_job_result opens a piece in
// out, the lines are appended to out behind it, end_job_result closes it
// with the warning that follows them and whether the block ends there.
std::size_t start_job_result(std::string& out);
void end_job_result(std::string& out, std::size_t piece, std::string_view warning, bool block_ends);
// The same in one step.
void append_job_result(std::string& out, std::string_view lines, std::string_view warning, bool block_ends);
// Takes a piece of results from bytes at at when all of it is there.
bool take_job_result(const std::string& bytes, std::size_t& at, std::string& lines, std::string& warning,
                     bool& block_ends);

// A worker's reads and writes of its two pipes, which do not block: each
// tries at once and waits (for the pipe, or a stopping signal) only while
// the pipe is empty or full. read_job_pipe: the count read, 0 at the
// pipe's end, on an error and when a stopping signal ended the wait.
// write_job_pipe: false with error set when not all got out.
std::size_t read_job_pipe(int fd, char* data, std::size_t size);
bool write_job_pipe(int fd, const char* data, std::size_t size, int& error);

// The cores this process may run on (at least 1).
int available_cores();

}  // namespace launcher
