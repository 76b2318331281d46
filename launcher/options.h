// The launcher's command line: options, their checks, the help text and
// the launcher's own exit statuses.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "components/resident/resident_standin.h"

namespace launcher {

// Exit statuses of the launcher itself; the program's own are 0, 1 and 255.
namespace status {
constexpr int usage = 64;           // bad command line
constexpr int keys_ran_out = 65;    // headless: the program waited for a key after the last one
constexpr int bad_patterns = 65;    // the pattern file is none, truncated or damaged (a data error too)
constexpr int no_input = 66;        // a file or directory named on the command line is not usable
constexpr int machine_fault = 70;   // the virtual PC stopped, or could not be set up
constexpr int terminal_error = 71;  // the terminal could not be driven
constexpr int bad_exceptions = 67;  // an exception file holds a malformed line
constexpr int unavailable = 69;     // --web: cannot serve (no python3, the port in use); --dos: no DOSBox
constexpr int output_lost = 74;     // the screen, the trace or another output could not be written
}  // namespace status

enum class Action { run, help, version, print_keys, web, list_languages, dos };

struct Options {
    Action action = Action::run;
    std::string drive;  // empty: the bundled drive
    std::string current_directory = "C:\\";
    std::vector<std::string> environment;
    bool resident = true;
    components::ResidentSettings resident_settings;
    std::vector<std::pair<std::string, std::string>> resident_fields;  // as given (UTF-8), in order
    std::string language;                 // a code; empty: US English as the drive's module names it
    std::string patterns;                 // a pattern file; empty: the language's
    int code_page = 0;                    // 437 or 850; 0: 437 unless the language needs 850
    std::vector<std::string> exceptions;  // the user's exception files, in order
    uint8_t video_mode = 3;
    std::string keys_file;    // "-": standard input; empty: none
    std::string screen_file;  // "-": standard output
    std::string trace_file;   // "-": standard output
    // batch runs: words to hyphenate, and how their lines look
    std::vector<std::string> words;
    std::string words_file;       // "-": standard input; empty: none
    std::string format = "text";  // "text" or "json"
    std::string hyphen_text;      // with hyphen_given: the word with this at each point
    bool hyphen_given = false;
    int jobs = 0;        // batch: virtual PCs the words are split across; 0: the cores available
    bool quiet = false;  // no transcript at the end of an interactive session
    // the workbench (launcher/workbench/): --why, --check FILE, --compare OTHER
    bool why = false;
    std::string check_file;    // "-": standard input
    std::string compare_with;  // a pattern file or a language code
    bool batch() const { return !words.empty() || !words_file.empty(); }
    // text runs: running text given back with hyphens in it
    std::string text_file;        // "-": standard input; empty: no text run
    std::string markup = "none";  // "none" or "html"
    bool keep_results = true;     // false with --no-cache
    bool text() const { return !text_file.empty(); }
    bool port_given = false;
    uint16_t port = 0;  // --web: 0 picks a free one
};

struct ParseResult {
    Options options;
    bool ok = true;
    std::string error;  // what was wrong, when not ok
};

// Parses the arguments after the program name. "--name value" and
// "--name=value" are both accepted. When standard input is no terminal and
// nothing else says where the words or keys come from, the words come
// from it, as with --words -.
ParseResult parse_options(const std::vector<std::string>& arguments, bool input_is_terminal = true);

std::string usage_text();
std::string help_text();

}  // namespace launcher
