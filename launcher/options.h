// The launcher's command line: options, their checks and the help text
// (the exit statuses are in shared/exit_status.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "components/resident/resident_standin.h"

namespace launcher {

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
    int code_page = 0;                    // a number of host::code_pages; 0: the language's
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
