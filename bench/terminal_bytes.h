// What the interactive front end sends to the terminal: the launcher runs
// in a pseudo-terminal, keys are typed one at a time, and after each one
// the output is counted once it has been quiet for a while.
#pragma once

#include <string>

namespace bench {

struct TerminalBytes {
    bool ran = false;
    long first_screen = 0;     // start to the first prompt
    double per_character = 0;  // a letter typed into the word
    long most_for_character = 0;
    double per_backspace = 0;
    double per_enter = 0;  // Enter on a word: its result and a new prompt
    int status = -1;
};

// binary run with TERM=term in a pseudo-terminal of rows x columns.
TerminalBytes measure_terminal_bytes(const std::string& binary, const char* term, unsigned short rows,
                                     unsigned short columns);

}  // namespace bench
