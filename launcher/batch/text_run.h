// Text runs (--text): running text read a line at a time, written back
// byte for byte with a hyphen text at each usable point of each word.
// Each word the program can take is typed into its field and confirmed
// with Enter, as in a batch run; what the program then shows is read back
// from the screen and its usable points are put into the word as it was
// written. The program gives a word the same points every time, so a
// word's points are kept for the rest of the run (up to a bound, so memory
// does not grow with the text). Words longer than the field, or holding a
// character the program would not take, are written as they stand and
// counted on standard error at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/batch/results.h"
#include "launcher/batch/text_words.h"
#include "launcher/files/named_files.h"
#include "launcher/shared/key_chain.h"

namespace launcher {

struct TextOptions {
    std::string file;  // "-" for standard input
    Markup markup = Markup::none;
    std::string hyphen_text;
    WordCharacters characters;
    uint16_t min_word_length = 0;  // the resident's, as the program compares it
    bool keep_results = true;      // false: every word through the program
    int output_descriptor = 1;
    ReplacementsOf replacements;  // the module's non-standard points; may be empty
};

class TextRun final : public KeySource {
public:
    explicit TextRun(TextOptions options);
    ~TextRun();
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    // Opens the text and adds it to read_files. False with error set when
    // it cannot be read.
    bool open(std::string& error, std::vector<ReadFile>& read_files);
    // The characters the program takes into a word, once the resident runs.
    void set_word_characters(const WordCharacters& characters);
    // The next word's keys whenever the program waits for a key, writing
    // the text out as it goes.
    bool wait_for_key(vpc::Machine& machine) override;
    // After the run: writes what is left, reports a start-up failure and
    // the words left as they stand, and returns the exit status (66 after
    // a failed read of the text, 74 when the text could not be written).
    int finish(int status, const vpc::Machine& machine);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace launcher
