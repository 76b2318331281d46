// Why a word gets the points it gets: the patterns, the digits, the levels
// and every rule that took a point away or gave one, over the settings of a
// run (pattern file, code page, exceptions, resident limits). The patterns
// are walked by host/pattern_walk.h and the walk's points are checked
// against libhyphen's (the module's own call) on every word explained.
#pragma once

#include <hyphen.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/module/word_points.h"
#include "components/resident/resident_standin.h"
#include "host/pattern_walk.h"
#include "launcher/languages/language_setup.h"
#include "launcher/options.h"

namespace launcher::workbench {

struct FreeDictionary {
    void operator()(HyphenDict* dict) const { hnj_hyphen_free(dict); }
};

// Where one of the resident's limits comes from, as the output names it.
struct LimitSource {
    int value = 0;
    std::string from;  // "--resident", "the dictionary's LEFTHYPHENMIN", "the resident's default"
};

// One pattern set with everything a word needs to be explained.
struct Workbench {
    std::string patterns_name;  // the file, as the output names it
    std::string bytes;          // as read, once
    host::walk::PatternSet set;
    std::unique_ptr<HyphenDict, FreeDictionary> dict;
    components::WordHyphenator module;     // as the module hyphenates: exceptions first
    components::WordHyphenator libhyphen;  // the patterns alone
    components::DictionaryLimits declared;
    const host::CodePage* page = &host::code_page_437();
    std::array<uint8_t, 256> fold{};
    WordCharacterTable characters{};  // the resident's word characters
    int min_word_length = 0;
    LimitSource before;
    LimitSource after;
    std::vector<ExceptionOrigin> origins;  // one for each word of module.exceptions, by its number
};

// Sets up bench for the run's options and language (the drive's exceptions
// and the module image's pattern file read from the drive); patterns, when
// not empty, names another pattern file (or language code) to use instead.
// Returns 0, or the launcher's status with error set.
int open_workbench(const Options& options, LanguageSetup language, const std::string& patterns,
                   Workbench& bench, std::string& error);

// What became of one gap that a digit, an exception or a rule concerns.
enum class Fate : uint8_t {
    usable,            // shown as '-'
    too_near_start,    // the resident's min_before_hyphen: shown as '~'
    too_near_end,      // its min_after_hyphen: shown as '~'
    compound_left,     // COMPOUNDLEFTHYPHENMIN kept it from a part's start
    compound_right,    // COMPOUNDRIGHTHYPHENMIN from a part's end
    nohyphen,          // beside one of NOHYPHEN's strings
    before_cut,        // before a part's last character, where the upper level's digit holds
    beside_separator,  // beside an apostrophe or a hyphen
    exception_point,   // an exception gives it
    exception_none,    // an exception has no point there, though the patterns do
    no_point,          // an even digit, where plain Liang would have an odd one
};

const char* fate_name(Fate fate);

struct PointNote {
    std::size_t after = 0;              // characters before the gap
    int digit = 0;                      // the winning digit there (0 for an exception's)
    std::vector<std::string> patterns;  // the applied patterns giving that digit
    Fate fate = Fate::usable;
    std::string detail;  // the limit, the string or the exception's file and line
    // plain Liang gives this gap another oddness: its digit and the pattern
    // libhyphen passes over
    bool passed_over = false;
    int liang_digit = 0;
    std::string passed_pattern;
    std::string hiding;
};

enum class WordResult : uint8_t { hyphenated, too_short, no_result };

struct Explanation {
    std::string word;      // as given (UTF-8)
    std::string received;  // as the program takes it: code page bytes
    std::string dropped;   // characters the field would not take (UTF-8)
    std::string encoded;   // folded, in the pattern file's encoding: what was walked
    bool encodable = true;
    host::walk::WordWalk walk;
    std::vector<PointNote> notes;
    std::vector<bool> points;       // the module's, per character (after each)
    std::vector<bool> usable;       // of those, the ones shown '-'
    bool agrees = true;             // the walk's points are libhyphen's
    std::vector<bool> walk_points;  // the module's points as the walk has them
    std::vector<bool> libhyphen_points;
    const ExceptionOrigin* whole_exception = nullptr;  // the word is one of the user's
    WordResult result = WordResult::hyphenated;
    std::string shown;  // as the program shows it: the marked word or its message (UTF-8)
};

// What the program makes of a word, without the explanation: the module's
// own call (exceptions, then libhyphen) and the program's limits.
struct Outcome {
    std::string received;  // code page bytes
    std::string dropped;   // UTF-8
    WordResult result = WordResult::hyphenated;
    std::vector<bool> points;  // the module's, after each character
    std::vector<bool> usable;  // of those, the ones shown '-'
    std::string shown;         // as the program shows it (UTF-8)
};

Outcome outcome(Workbench& bench, const std::string& word);

// Explains word (UTF-8, as typed).
Explanation explain(Workbench& bench, const std::string& word);

// The points after which a marked form has '-', for a word of n characters.
std::string marked_form(const Workbench& bench, const std::string& received, const std::vector<bool>& points,
                        const std::vector<bool>* suppressed_too = nullptr);

}  // namespace launcher::workbench
