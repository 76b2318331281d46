// Batch runs: many words through the program on the virtual PC, one at a
// time, as a user would type them. Each word is typed into the program's
// field and confirmed with Enter; when the program next waits for a key,
// what it showed on row 12 is read from screen memory and one line is
// written. With more than one job the words are split across copies of
// the PC (jobs.h), the lines still in the words' order. Words come from the command line and then from a word
// list (a file or standard input, read as it is needed), so memory does not grow with the number of words.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/batch/results.h"
#include "launcher/files/named_files.h"
#include "launcher/shared/key_chain.h"

namespace launcher {

enum class OutputFormat { text, json, hyphen };

struct BatchOptions {
    std::vector<std::string> words;  // from the command line, first
    std::string words_file;          // then these, "-" for standard input; empty: none
    OutputFormat format = OutputFormat::text;
    std::string hyphen_text;      // OutputFormat::hyphen: put at each usable point
    uint16_t min_word_length;     // the resident's, as the program compares it
    int output_descriptor;        // where the lines go
    int jobs = 1;                 // virtual PCs the words are split across (jobs.h)
    ReplacementsOf replacements;  // the module's non-standard points; may be empty
};

class BatchRun final : public KeySource {
public:
    explicit BatchRun(BatchOptions options);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // Opens the word list and adds it to read_files. False with error set
    // when it cannot be read.
    bool open(std::string& error, std::vector<ReadFile>& read_files);
    // The next word's keys whenever the program waits for a key, after
    // writing the line of the word before.
    bool wait_for_key(vpc::Machine& machine) override;
    // After the run, given how it ended: writes what is left, reports a
    // start-up failure with the program's own error line and returns the
    // exit status (66 after a failed read of the word list, 74 when lines
    // could not be written).
    int finish(int status, const vpc::Machine& machine);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The line the program wrote last before it stopped at start-up: the
// cursor's row, or the nearest row above it that holds something.
std::string startup_error_line(const vpc::Machine& machine);

}  // namespace launcher
