// The launcher's command line.
#include "launcher/options.h"

#include <cerrno>
#include <cstdlib>

#include "host/codepage.h"
#include "launcher/locale/locale_text.h"

namespace launcher {

namespace {

// Turns a list of arguments into an Options value, or stops at the first error. parse_options
// walks the arguments from left to right, finds how an option takes its value in a table, fetches
// that value and hands both to apply, which checks the value by itself and stores it. Rules
// between options wait until the walk is over: batch_clash, and text_clash through it, look at the
// finished set, so they need not care which option was typed first. Errors travel as text, through
// a reference parameter or as a returned string that is empty when nothing clashes.
constexpr const char* standard_stream = "-";
constexpr uint8_t colour_text_mode = 3;
constexpr uint8_t monochrome_text_mode = 7;

// Tells parse_options where a value may come from: with nothing even "--quiet=" is refused, value
// takes the next argument whatever it looks like, and optional_value takes it only when it does
// not look like an option.
enum class Takes { nothing, value, optional_value };

struct OptionName {
    const char* name;
    Takes takes;
};

// Names are matched whole, so the order of the entries has no effect. An entry alone only makes an
// option known; its effect comes from the branch for the same name in apply.
constexpr OptionName known_options[] = {
    {"--drive", Takes::value},         {"--cd", Takes::value},         {"--set", Takes::value},
    {"--no-resident", Takes::nothing}, {"--resident", Takes::value},   {"--video-mode", Takes::value},
    {"--keys", Takes::value},          {"--screen", Takes::value},     {"--trace", Takes::value},
    {"--help", Takes::nothing},        {"--version", Takes::nothing},  {"--print-keys", Takes::nothing},
    {"--language", Takes::value},      {"--patterns", Takes::value},   {"--code-page", Takes::value},
    {"--exceptions", Takes::value},    {"--words", Takes::value},      {"--format", Takes::value},
    {"--hyphen", Takes::value},        {"--quiet", Takes::nothing},    {"--web", Takes::nothing},
    {"--dos", Takes::nothing},         {"--port", Takes::value},       {"--text", Takes::optional_value},
    {"--markup", Takes::value},        {"--no-cache", Takes::nothing}, {"--why", Takes::nothing},
    {"--check", Takes::value},         {"--compare", Takes::value},    {"--jobs", Takes::value},
};

// Short spellings of long options.
constexpr const char* short_help = "-h";

// Rewrites "-h" in the caller's string as well as looking it up, so that apply and the error
// messages meet only the long name. Null means the name is unknown.
const OptionName* find_option(std::string& name) {
    if (name == short_help) {
        name = "--help";
    }
    for (const OptionName& option : known_options) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// utf8 in the first code page that holds all of it; false with why naming
// what code page 437 lacks.
bool in_some_code_page(const std::string& utf8, std::string& bytes, std::string& why) {
    // The order of host::code_pages is the order of preference: the search ends at the first page
    // that holds the whole text.
    for (const host::CodePage* page : host::code_pages) {
        std::string lacks;
        if (host::utf8_to_code_page(utf8, *page, bytes, lacks)) {
            return true;
        }
        // Only the first page's complaint is kept; when all pages fail, the user reads about that
        // one and not about whichever was tried last.
        if (page == host::code_pages.front()) {
            why = lacks;
        }
    }
    return false;
}

// The options of the language, its code page and the user's exceptions.
bool apply_language_option(Options& o, const std::string& name, const std::string& value,
                           std::string& error) {
    if (value.empty()) {
        error = name + " needs a value";
        return false;
    }
    if (name == "--language") {
        o.language = value;
        // The word "list" asks for the list of languages instead of naming one, but only while no
        // other action has been chosen: after --help it leaves the action at help.
        if (value == "list" && o.action == Action::run) {
            o.action = Action::list_languages;
        }
    } else if (name == "--patterns") {
        o.patterns = value;
    } else if (name == "--code-page") {
        // At most four digits reach std::stoi, so it can neither throw nor overflow; the largest
        // number looked up is 9999.
        const bool digits =
            !value.empty() && value.size() <= 4 && value.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || host::find_code_page(std::stoi(value)) == nullptr) {
            error = "--code-page is one of " + host::code_page_numbers() + ", not '" + value + "'";
            return false;
        }
        o.code_page = std::stoi(value);
    } else {
        // Reached for --exceptions, the last of the four names apply sends here. Files add up over
        // repeated options, while a repeated language, pattern file or code page replaces the
        // earlier one.
        o.exceptions.push_back(value);
    }
    return true;
}

constexpr unsigned long highest_port = 65535;

// Leaves port untouched on failure. Leading zeros count towards the five characters: "00080" gives
// 80, while "000080" is refused.
bool parse_port(const std::string& value, uint16_t& port, std::string& error) {
    unsigned long number = 0;
    bool digits = !value.empty() && value.size() <= 5;
    for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
        // Runs for characters that are no digits too; the arithmetic is unsigned, so it wraps
        // harmlessly, and digits is already false by then and stays so. Five digits can still be
        // too large: "70000" passes the digit test and fails against highest_port.
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!digits || number > highest_port) {
        error = "--port is a TCP port, 0 to 65535 (0: a free one), not '" + value + "'";
        return false;
    }
    port = static_cast<uint16_t>(number);
    return true;
}

// Resident fields whose value is text the PC shows or reads: given in
// UTF-8 (or the locale's charset), held in the PC's code page.
bool is_text_field(const std::string& field) { return field == "description" || field == "characters"; }

// Applies one option; false with error set.
bool apply(Options& o, const std::string& name, const std::string& value, std::string& error) {
    if (name == "--drive") {
        if (value.empty()) {
            error = "--drive needs a directory";
            return false;
        }
        o.drive = value;
    } else if (name == "--cd") {
        if (value.empty()) {
            error = "--cd needs a DOS path";
            return false;
        }
        o.current_directory = value;
    } else if (name == "--set") {
        // The first '=' parts name from value, so "A=B=C" sets A to "B=C". An empty value is
        // accepted, an empty name is not.
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "--set needs NAME=VALUE, not '" + value + "'";
            return false;
        }
        o.environment.push_back(value);
    } else if (name == "--no-resident") {
        o.resident = false;
    } else if (name == "--resident") {
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "--resident needs FIELD=VALUE, not '" + value + "'";
            return false;
        }
        const std::string field = value.substr(0, equals);
        std::string text = value.substr(equals + 1);
        // Filled by whichever of the three steps below fails, and put behind the option as the
        // user typed it.
        std::string why;
        // held in the first code page that has the text (437, then 850,
        // ...); the run converts it again in its own code page
        // (language_setup.cpp)
        std::string utf8 = text;
        // For a text field this leaves two forms of one value: utf8 holds the text as UTF-8 and
        // text its bytes in a code page. For other fields the two stay equal. The order matters,
        // as the code page search needs UTF-8 to start from.
        if (is_text_field(field) &&
            (!locale_text_to_utf8(utf8, why) || !in_some_code_page(utf8, text, why))) {
            error = "--resident " + value + ": " + why;
            return false;
        }
        if (!components::apply_resident_setting(o.resident_settings, field, text, why)) {
            error = "--resident " + value + ": " + why;
            return false;
        }
        // Recorded only after the setting was accepted, so a later conversion starts from the
        // UTF-8 form and not from bytes already bound to one code page.
        o.resident_fields.emplace_back(field, utf8);
    } else if (name == "--language" || name == "--patterns" || name == "--code-page" ||
               name == "--exceptions") {
        return apply_language_option(o, name, value, error);
    } else if (name == "--video-mode") {
        if (value == "3") {
            o.video_mode = colour_text_mode;
        } else if (value == "7") {
            o.video_mode = monochrome_text_mode;
        } else {
            error = "--video-mode is 3 (colour) or 7 (monochrome), not '" + value + "'";
            return false;
        }
    } else if (name == "--keys" || name == "--screen" || name == "--trace") {
        if (value.empty()) {
            error = name + " needs a file name (or - )";
            return false;
        }
        (name == "--keys" ? o.keys_file : name == "--screen" ? o.screen_file : o.trace_file) = value;
    } else if (name == "--words") {
        if (value.empty()) {
            error = "--words needs a file name (or - )";
            return false;
        }
        o.words_file = value;
    } else if (name == "--jobs") {
        constexpr int most_jobs = 1024;
        char* end = nullptr;
        // strtol reports a number out of range through errno but does not clear it on success, so
        // an older error would otherwise make a good number fail.
        errno = 0;
        const long jobs = std::strtol(value.c_str(), &end, 10);
        // A stop before the end of the string refuses "4x". Zero is refused as well, which keeps 0
        // free to mean "not given"; batch_clash relies on that.
        if (value.empty() || *end != '\0' || errno != 0 || jobs < 1 || jobs > most_jobs) {
            error = "--jobs is a number from 1 to " + std::to_string(most_jobs) + ", not '" + value + "'";
            return false;
        }
        o.jobs = static_cast<int>(jobs);
    } else if (name == "--format") {
        if (value != "text" && value != "json") {
            error = "--format is text or json, not '" + value + "'";
            return false;
        }
        o.format = value;
    } else if (name == "--hyphen") {
        o.hyphen_text = value;
        // An empty text is a valid value for --hyphen, so the string alone cannot show whether the
        // option was there.
        o.hyphen_given = true;
    } else if (name == "--text") {
        // An empty value, from a bare --text or from "--text=", becomes standard input. text_file
        // must not stay empty, because Options::text() reads that as no text run.
        o.text_file = value.empty() ? standard_stream : value;
    } else if (name == "--markup") {
        if (value != "html" && value != "none") {
            error = "--markup is html or none, not '" + value + "'";
            return false;
        }
        o.markup = value;
    } else if (name == "--no-cache") {
        o.keep_results = false;
    } else if (name == "--quiet") {
        o.quiet = true;
    } else if (name == "--help") {
        // Help wins over every other action in either order: it overwrites what is there,
        // --version gives way to it alone, and the remaining actions are taken only while the
        // action is still run. So "--web --version" and "--version --web" both give the version.
        o.action = Action::help;
    } else if (name == "--version") {
        if (o.action != Action::help) {
            o.action = Action::version;
        }
    } else if (name == "--print-keys" || name == "--web" || name == "--dos") {
        if (o.action == Action::run) {
            o.action = name == "--web" ? Action::web : name == "--dos" ? Action::dos : Action::print_keys;
        }
    } else if (name == "--port") {
        // Port 0 is a legal choice and also the default, so this flag is what lets batch_clash
        // tell that --port was used.
        o.port_given = true;
        return parse_port(value, o.port, error);
    } else if (name == "--why") {
        o.why = true;
    } else if (name == "--check" || name == "--compare") {
        if (value.empty()) {
            error = name + (name == "--check" ? " needs a file name (or - )"
                                              : " needs a pattern file or a language");
            return false;
        }
        (name == "--check" ? o.check_file : o.compare_with) = value;
    }
    // A name without a branch above ends here as a success that changed nothing, so a new entry in
    // known_options needs its own branch.
    return true;
}

// Gives the spelling used in messages. batch_clash calls it only for actions other than run, which
// has no option of its own and yields an empty string.
const char* action_option(Action action) {
    switch (action) {
    case Action::help: return "--help";
    case Action::version: return "--version";
    case Action::print_keys: return "--print-keys";
    case Action::web: return "--web";
    case Action::list_languages: return "--language list";
    case Action::dos: return "--dos";
    case Action::run: break;
    }
    return "";
}

// The options of a text run that do not go together; empty when all is well.
std::string text_clash(const Options& o) {
    // Without a text run only its two companion options can clash; they are noticed by having left
    // their defaults, so an explicit "--markup none" passes.
    if (!o.text()) {
        if (o.markup != "none" || !o.keep_results) {
            return "--markup and --no-cache need --text";
        }
        return "";
    }
    if (o.batch()) {
        return "--text takes no other words (WORD... or --words); give the text alone";
    }
    if (!o.keys_file.empty()) {
        return "--text and --keys cannot be used together";
    }
    if (o.format != "text") {
        return "--text and --format json cannot be used together";
    }
    return "";
}

// The options of a batch run that do not go together; empty when all is well.
std::string batch_clash(const Options& o) {
    // Returns the first clash found, so the order of the tests decides which message the user
    // sees. Actions other than run leave early, and the rules about words, text and jobs are not
    // applied to them.
    if (o.action != Action::run) {
        // an action that runs no words takes none
        if (!o.words.empty()) {
            return std::string(action_option(o.action)) + " takes no words, not '" + o.words.front() + "'";
        }
        if (o.port_given && o.action != Action::web) {
            return "--port needs --web";
        }
        return "";
    }
    if (o.port_given) {
        return "--port needs --web";
    }
    // Once this passes, a text run is known to have no words, no keys file and the plain format,
    // which the tests below need not repeat.
    if (std::string clash = text_clash(o); !clash.empty()) {
        return clash;
    }
    if (o.hyphen_given && o.format != "text") {
        return "--hyphen and --format json cannot be used together";
    }
    if (!o.check_file.empty() && !o.compare_with.empty()) {
        return "--check and --compare cannot be used together";
    }
    if (!o.check_file.empty() && o.batch()) {
        return "--check takes its words from its file, not from WORD... or --words";
    }
    if (!o.compare_with.empty() && !o.batch()) {
        return "--compare needs words to compare (WORD... or --words)";
    }
    // Comes before the test for missing words, so --hyphen with --check gets this message; the
    // other test would let the pair through, as it accepts a check file.
    if ((o.hyphen_given || o.text()) && (o.why || !o.check_file.empty() || !o.compare_with.empty())) {
        return "--hyphen and --text go with a batch run, not with --why, --check or --compare";
    }
    // Only json counts as a given format here, since "--format text" equals the default. A check
    // file is enough for json, with no words beside it.
    if ((o.hyphen_given || o.format != "text") && !o.batch() && !o.text() && o.check_file.empty()) {
        return "--format and --hyphen need words to hyphenate (WORD..., --words or --text)";
    }
    // Zero means --jobs was not given. A comparison needs no mention in the condition: without
    // words it was already refused above.
    if (o.jobs != 0 && ((!o.batch() && o.check_file.empty()) || o.why)) {
        return "--jobs goes with a batch run (WORD... or --words), --check or --compare, not with --text "
               "or --why";
    }
    if (o.jobs > 1 && (!o.screen_file.empty() || !o.trace_file.empty())) {
        return "--screen and --trace show one PC: they go with --jobs 1 only";
    }
    if (o.batch() && !o.keys_file.empty()) {
        return "words to hyphenate and --keys cannot be used together";
    }
    return "";
}

}  // namespace

// On failure ok is false and error is set, but the options applied before the error remain in the
// result, so callers must look at ok first.
ParseResult parse_options(const std::vector<std::string>& arguments, bool input_is_terminal) {
    ParseResult result;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument counts as a word. A lone "-" does not: it goes on to the table and is
        // reported as unknown, unless "--" came before it.
        if (options_end || argument.empty() || argument[0] != '-') {
            result.options.words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        std::string name = argument;
        std::string value;
        bool inline_value = false;
        const std::size_t equals = argument.find('=');
        // Only the first '=' splits, so "--set=A=B" gives the name "--set" and the value "A=B".
        // Arguments with a single dash are not split, which leaves "-h=x" an unknown option.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            inline_value = true;
        }
        const OptionName* option = find_option(name);
        if (option == nullptr) {
            result.ok = false;
            result.error = "unknown option '" + name + "'";
            return result;
        }
        if (option->takes == Takes::nothing && inline_value) {
            result.ok = false;
            result.error = name + " takes no value";
            return result;
        }
        // The next argument is taken unless it starts with a dash, with "-" itself as the
        // exception. "--text --quiet" thus reads standard input, while in "--text word" the word
        // becomes the file name.
        if (option->takes == Takes::optional_value && !inline_value && i + 1 < arguments.size() &&
            (arguments[i + 1] == standard_stream || arguments[i + 1].rfind('-', 0) != 0)) {
            value = arguments[++i];
        } else if (option->takes == Takes::value && !inline_value) {
            if (i + 1 >= arguments.size()) {
                result.ok = false;
                result.error = name + " needs a value";
                return result;
            }
            // Taken even when it starts with a dash, so "--hyphen --" uses "--" as the text and
            // does not end the options.
            value = arguments[++i];
        }
        if (!apply(result.options, name, value, result.error)) {
            result.ok = false;
            return result;
        }
    }
    Options& o = result.options;
    // Has to run before batch_clash: naming standard input as the words file makes batch() true,
    // so a piped run with "--format json" or "--jobs 4" passes the tests that ask for words.
    if (!input_is_terminal && o.action == Action::run && o.keys_file.empty() && !o.batch() && !o.text() &&
        o.check_file.empty()) {
        o.words_file = standard_stream;  // a pipe or a file gives words, not keys
    }
    result.error = batch_clash(result.options);
    result.ok = result.error.empty();
    return result;
}

}  // namespace launcher
