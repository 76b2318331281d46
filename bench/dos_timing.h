// The DOS figures of the benchmark: sessions of the DOS package in DOSBox,
// timed by the DOS clock (CLOCK.COM) inside the session, and the web
// page's title in headless Chromium, timed from navigation.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Medians over the rounds, in milliseconds of the DOS clock.
struct DosTimings {
    std::string missing;  // why nothing was measured, or empty
    int rounds = 0;
    double clock = 0;        // two readings back to back: the clock's own cost
    double us_resident = 0;  // RESIDENT patterns=\QUILMAR\USDICT.PAT
    double de_resident = 0;  // RESIDENT patterns=\QUILMAR\DE.PAT
    double us_title = 0;     // a session to the title and out (Esc)
    double de_title = 0;
    double us_word = 0;  // a word, typed and hyphenated, in a session of words
    double de_word = 0;
    double us_own_word = 0;  // the same words with the shortest word above them all:
    double de_own_word = 0;  // the program's own share, no module call
};

// The sessions, in one boot of DOSBox at the DOS tests' cycles: rounds
// times each. us_words are plain ASCII, de_words in code page 437.
DosTimings measure_dos(const std::string& package, const std::string& testing, const std::string& dir,
                       const std::vector<std::string>& us_words, const std::vector<std::string>& de_words,
                       int rounds);

// Words of a UTF-8 list that code page 437 holds letter for letter (the
// German letters beyond ASCII: ä ö ü ß Ä Ö Ü), converted.
std::vector<std::string> code_page_437_words(const std::vector<std::string>& utf8_words);

// The web page to its title, in milliseconds from navigation: the median
// of rounds loads of each address (US English, then German); empty with
// missing set when it cannot be measured.
struct WebTimings {
    std::string missing;
    double us_title = 0;
    double de_title = 0;
};

WebTimings measure_web(const std::string& node, const std::string& script, const std::string& node_modules,
                       const std::string& silbora, int rounds);

}  // namespace bench
