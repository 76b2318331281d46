// The launcher's command line.
#include "launcher/options.h"

#include "host/codepage.h"
#include "launcher/locale_text.h"

namespace launcher {

namespace {

constexpr uint8_t colour_text_mode = 3;
constexpr uint8_t monochrome_text_mode = 7;

enum class Takes { nothing, value };

struct OptionName {
    const char* name;
    Takes takes;
};

constexpr OptionName known_options[] = {
    {"--drive", Takes::value},         {"--cd", Takes::value},        {"--set", Takes::value},
    {"--no-resident", Takes::nothing}, {"--resident", Takes::value},  {"--video-mode", Takes::value},
    {"--keys", Takes::value},          {"--screen", Takes::value},    {"--trace", Takes::value},
    {"--help", Takes::nothing},        {"--version", Takes::nothing}, {"--print-keys", Takes::nothing},
    {"--language", Takes::value},      {"--patterns", Takes::value},  {"--code-page", Takes::value},
    {"--exceptions", Takes::value},    {"--words", Takes::value},     {"--format", Takes::value},
    {"--hyphen", Takes::value},        {"--quiet", Takes::nothing},   {"--web", Takes::nothing},
    {"--dos", Takes::nothing},         {"--port", Takes::value},
};

// Short spellings of long options.
constexpr const char* short_help = "-h";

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

// The options of the language, its code page and the user's exceptions.
bool apply_language_option(Options& o, const std::string& name, const std::string& value,
                           std::string& error) {
    if (value.empty()) {
        error = name + " needs a value";
        return false;
    }
    if (name == "--language") {
        o.language = value;
        if (value == "list" && o.action == Action::run) {
            o.action = Action::list_languages;
        }
    } else if (name == "--patterns") {
        o.patterns = value;
    } else if (name == "--code-page") {
        if (value != "437" && value != "850") {
            error = "--code-page is 437 or 850, not '" + value + "'";
            return false;
        }
        o.code_page = std::stoi(value);
    } else {
        o.exceptions.push_back(value);
    }
    return true;
}

constexpr unsigned long highest_port = 65535;

bool parse_port(const std::string& value, uint16_t& port, std::string& error) {
    unsigned long number = 0;
    bool digits = !value.empty() && value.size() <= 5;
    for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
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
        std::string why;
        // held in code page 437 here, or 850 when only it has the text; the
        // run converts it again in its own code page (language_setup.cpp)
        std::string utf8 = text;
        std::string in_850;
        std::string ignored;
        if (is_text_field(field) &&
            (!locale_text_to_utf8(utf8, why) ||
             (!host::utf8_to_code_page(utf8, host::code_page_437(), text, why) &&
              !host::utf8_to_code_page(utf8, host::code_page_850(), in_850, ignored)))) {
            error = "--resident " + value + ": " + why;
            return false;
        }
        if (!in_850.empty()) {
            text = in_850;
        }
        if (!components::apply_resident_setting(o.resident_settings, field, text, why)) {
            error = "--resident " + value + ": " + why;
            return false;
        }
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
    } else if (name == "--format") {
        if (value != "text" && value != "json") {
            error = "--format is text or json, not '" + value + "'";
            return false;
        }
        o.format = value;
    } else if (name == "--hyphen") {
        o.hyphen_text = value;
        o.hyphen_given = true;
    } else if (name == "--quiet") {
        o.quiet = true;
    } else if (name == "--help") {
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
        return parse_port(value, o.port, error);
    }
    return true;
}

// The options of a batch run that do not go together; empty when all is well.
std::string batch_clash(const Options& o) {
    if (o.action != Action::run) {
        return "";
    }
    if (o.hyphen_given && o.format != "text") {
        return "--hyphen and --format json cannot be used together";
    }
    if ((o.hyphen_given || o.format != "text") && !o.batch()) {
        return "--format and --hyphen need words to hyphenate (WORD... or --words)";
    }
    if (o.batch() && !o.keys_file.empty()) {
        return "words to hyphenate and --keys cannot be used together";
    }
    return "";
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& arguments) {
    ParseResult result;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
        if (option->takes == Takes::value && !inline_value) {
            if (i + 1 >= arguments.size()) {
                result.ok = false;
                result.error = name + " needs a value";
                return result;
            }
            value = arguments[++i];
        }
        if (!apply(result.options, name, value, result.error)) {
            result.ok = false;
            return result;
        }
    }
    result.error = batch_clash(result.options);
    result.ok = result.error.empty();
    return result;
}

std::string usage_text() {
    return "usage: silbora [--drive DIR] [--cd DOSPATH] [--set NAME=VALUE]... [--no-resident]\n"
           "               [--resident FIELD=VALUE]... [--video-mode 3|7]\n"
           "               [--keys FILE|-] [--screen FILE|-] [--trace FILE|-]\n"
           "               [--language CODE | --patterns FILE.dic] [--code-page 437|850]\n"
           "               [--exceptions FILE]...\n"
           "       silbora [OPTION]... [--format text|json | --hyphen TEXT]\n"
           "               [--words FILE|-] [--] WORD...\n"
           "       silbora --web [--port N]\n"
           "       silbora --language list [--code-page 437|850]\n"
           "       silbora --dos\n"
           "       silbora --print-keys | --help | -h | --version\n";
}

std::string help_text() {
    return "silbora: the hyphenation checker on a virtual PC, in this terminal or headless.\n"
           "\n" +
           usage_text() +
           "\n"
           "With a terminal on standard input, silbora draws the PC's 80x25 screen on\n"
           "the terminal (standard output's, or the controlling terminal /dev/tty when\n"
           "standard output goes to a file or a pipe) and reads the keyboard. A terminal\n"
           "smaller than 80x25 shows the part of the screen around the cursor, with a\n"
           "one-cell arrow in a corner pointing to what is hidden. Otherwise, or with\n"
           "--keys, it runs headless: the keys come from a file and nothing is drawn.\n"
           "\n"
           "Keys the terminal front end takes for itself (the program never sees them):\n"
           "  Ctrl-L   repaint the screen\n"
           "  Ctrl-Z   suspend silbora (fg brings it back)\n"
           "Every other key goes to the program; Ctrl-C is the PC's Ctrl-C, which the\n"
           "program itself handles. Typed characters and the texts given on the command\n"
           "line are UTF-8 (or the locale's charset) and reach the PC in code page 437.\n"
           "The terminal needs cursor addressing (TERM=dumb is refused); NO_COLOR set to\n"
           "anything draws in monochrome.\n"
           "\n"
           "With words (WORD... or --words), silbora hyphenates them in a batch run:\n"
           "each word is typed into the program's field and confirmed with Enter, and\n"
           "what the program then shows after the word on row 12 (the marked word, or\n"
           "its message) goes to standard output, one line a word, in order, as soon\n"
           "as the word is done: WORD<TAB>SHOWN. A word that the program would take\n"
           "differently from how it is given (a character that is no word character\n"
           "of the resident and is dropped as typed, more than 49 characters, no code\n"
           "page 437 form, or the code of a key such as Enter) still runs as the\n"
           "program runs it; its line gets a third field that names the characters\n"
           "('changed on input: ...'), and a warning goes to standard error.\n"
           "\n"
           "Options:\n"
           "  --drive DIR            host directory mounted as drive C: (default: the drive\n"
           "                         that comes with silbora: message file, hyphenation module)\n"
           "  --cd DOSPATH           current directory on C: (default C:\\)\n"
           "  --set NAME=VALUE       an entry of the program's DOS environment; repeatable,\n"
           "                         kept in order (default: an empty environment)\n"
           "  --no-resident          start without the resident dictionary\n"
           "  --resident FIELD=VALUE configures the resident dictionary; repeatable. Fields:\n"
           "                           min_word_length, min_before_hyphen, min_after_hyphen,\n"
           "                           status, option_1, option_2: 16-bit integers, decimal,\n"
           "                             negative or 0x hexadecimal\n"
           "                           description: its text\n"
           "                           characters: the word characters (see below)\n"
           "                           segment: the paragraph that holds its marker\n"
           "                           patterns: a DOS path it names for the module's\n"
           "                             prepared patterns (resident function 4; the\n"
           "                             DOS module loads it, this one hyphenates with\n"
           "                             libhyphen and ignores it)\n"
           "  --video-mode 3|7       colour (3, the default) or monochrome (7) text mode\n"
           "  --keys FILE|-          headless: the keyboard gets the bytes of FILE (- for\n"
           "                         standard input) as DOS reads them from a redirected\n"
           "                         input: a key as its code (Enter 13, Esc 27, Backspace 8,\n"
           "                         Ctrl-C 3), an extended key as 0 and its scan code\n"
           "                         (Home 0 71, Left 0 75, Right 0 77, End 0 79, Ins 0 82,\n"
           "                         Del 0 83, Ctrl+Left 0 115, Ctrl+Right 0 116)\n"
           "  --screen FILE|-        at the end, the screen as 25 lines of UTF-8 text\n"
           "                         (trailing blanks removed), then 'cursor ROW COLUMN'\n"
           "  --trace FILE|-         the machine's event log, one line per event\n"
           "  --language CODE        hyphenate in the language of an installed pattern\n"
           "                         file (/usr/share/hyphen/hyph_CODE.dic: de, nl, sv,\n"
           "                         en-GB, es, it, ...); the resident's description, word\n"
           "                         characters (the language's letters, capitals, and the\n"
           "                         apostrophe and hyphen where its words hold them) and\n"
           "                         limits (the file's LEFTHYPHENMIN and RIGHTHYPHENMIN,\n"
           "                         else 2 and 2) follow it unless --resident says\n"
           "                         otherwise (default: US English, as the drive's\n"
           "                         hyphenation module names it)\n"
           "  --language list        lists the installed pattern files and whether the code\n"
           "                         page shows all their letters\n"
           "  --patterns FILE.dic    as --language, with any pattern file\n"
           "  --code-page 437|850    the PC's code page: its glyphs on the screen, the\n"
           "                         UTF-8 conversion of keys, and what the patterns'\n"
           "                         encoding becomes (default: 437 unless the language's\n"
           "                         letters need 850); a language whose letters it\n"
           "                         cannot show is refused\n"
           "  --exceptions FILE      the user's exceptions (UTF-8), consulted before the\n"
           "                         patterns; repeatable, the first file that lists a word\n"
           "                         wins. One word a line with its points as hyphens\n"
           "                         (ta-ble), '#' starts a comment, at most 49 letters; the\n"
           "                         drive's \\QUILMAR\\USDICT.EXC (in the code page) is read\n"
           "                         after them when present\n"
           "  --print-keys           shows what each key pressed in this terminal becomes\n"
           "  --quiet                no transcript: otherwise, when an interactive session\n"
           "                         ends, every word confirmed with Enter is written to\n"
           "                         standard output as WORD<TAB>SHOWN\n"
           "  --words FILE|-         batch: the words of FILE (- for standard input), UTF-8\n"
           "                         text, separated by white space; after any WORD given\n"
           "  --format text|json     batch: WORD<TAB>SHOWN lines (text, the default), or one\n"
           "                         JSON object a line: word (as given), received (as the\n"
           "                         program took it), shown, usable and suppressed (the\n"
           "                         points as the number of characters before them),\n"
           "                         result (hyphenated, too short, no result), outcome\n"
           "                         (the result, or changed on input) and changes\n"
           "  --hyphen TEXT          batch: the word as received with TEXT at each usable\n"
           "                         point, e.g. --hyphen=$'\\u00ad' (a soft hyphen) or =\n"
           "  --                     the arguments after it are words, even with a '-'\n"
           "  --web                  serves the web page (SILBORA on DOS in the browser, where\n"
           "                         it was built) on 127.0.0.1 with python3's http.server\n"
           "                         and prints its address; Ctrl-C stops it\n"
           "  --port N               --web: the TCP port (default 0: a free one)\n"
           "  --dos                  runs SILBORA on DOS in DOSBox, from the DOS package\n"
           "                         (installed, or in the build tree): RESIDENT, then\n"
           "                         SILBORA; DOSBox closes when it ends\n"
           "  -h, --help             this text\n"
           "  --version              the version\n"
           "\n"
           "Word characters (--resident characters=SET): single characters and ranges\n"
           "X-Y, e.g. A-Za-z\\x80-\\x9A; \\xHH is a byte from 01 to FF, \\\\ a backslash,\n"
           "\\- a dash "
           "(a '-' at either end of SET is a dash too).\n"
           "\n"
           "Trace events (--trace), one per line, in the order they happen:\n"
           "  resident F                  a far call into the resident dictionary with\n"
           "                              function code F (\"unknown\" follows a code it\n"
           "                              does not serve); for F = 1 also\n"
           "                              min_before_hyphen=N min_after_hyphen=N, the\n"
           "                              limits it received\n"
           "  module F word_length=N ax=N a far call into the hyphenation module: the\n"
           "                              function code, the request's word_length and\n"
           "                              the AX it returned\n"
           "  module patterns refused: FILE: WHY\n"
           "                              the pattern file the module's image names is\n"
           "                              not used (not a regular file on drive C: or in\n"
           "                              /usr/share/hyphen, over 16 MiB, or not shaped\n"
           "                              as patterns); words then get no result\n"
           "  open NAME -> HANDLE         a DOS file opened\n"
           "  overlay NAME at segment N   a file loaded as an overlay\n"
           "  break                       Ctrl-C read from the keyboard\n"
           "  exit CODE [break]           the program ended with CODE (by Ctrl-C)\n"
           "  keys ran out                headless: the program waited after the last key\n"
           "  fault TEXT                  the virtual PC stopped\n"
           "  signal N                    the run was ended by signal N\n"
           "  resident holds FIELD=N ...  last: the parameters the resident then holds\n"
           "\n"
           "Exit status: the program's own (0 after Esc, 1 when the message file cannot\n"
           "be loaded or the resident cannot serve, 255 without a resident dictionary),\n"
           "or the launcher's: 64 bad command line (also a value the virtual PC cannot\n"
           "take, such as an environment over 32 KiB or a resident segment that is not\n"
           "free, an unknown language, or one whose letters the code page cannot\n"
           "show), 65 keys ran out (headless), 66 a file or directory named on the\n"
           "command line cannot be used (--web: the page was not built; --dos: the DOS\n"
           "package was not built), 67 a file of exceptions holds a malformed line (its\n"
           "file and line are named), 69 --web cannot serve (no python3, the port in use)\n"
           "or --dos has no DOSBox, 70 machine fault, 71 the terminal cannot be driven, 74\n"
           "an output (screen, trace, standard output) could not be written in full. A\n"
           "headless run ended by a signal finishes the screen and the trace, then ends\n"
           "by that signal. A batch run ends with the program's status when the program\n"
           "cannot start (its error line goes to standard error before any word), 66\n"
           "when the word list cannot be read, 74 when the lines cannot be written.\n"
           "--dos ends with DOSBox's status.\n"
           "\n"
           "Signals: a headless run ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE\n"
           "first gives the program Esc, so that it gives the resident its limits back;\n"
           "the trace then ends with 'signal N' and 'resident holds'.\n";
}

}  // namespace launcher
