// The launcher's command line: what each option sets, and the bad ones.
#include "launcher/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/shared/exit_status.h"

namespace {

using launcher::Action;
using launcher::parse_options;

// Parses an empty list for the defaults, then one long list in which options stand side by side,
// then short lists for actions and ports.
TEST(Options, DefaultsAndEveryOption) {
    const launcher::ParseResult none = parse_options({});
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.options.action, Action::run);
    EXPECT_EQ(none.options.drive, "");
    EXPECT_EQ(none.options.current_directory, "C:\\");
    EXPECT_TRUE(none.options.environment.empty());
    EXPECT_TRUE(none.options.resident);
    EXPECT_EQ(none.options.video_mode, 3);

    // Both spellings are mixed: the value as the next argument, or after '='. In
    // --resident=option_1=-1 the first '=' ends the option's name and the second splits the
    // setting into option_1 and -1.
    const launcher::ParseResult all = parse_options(
        {"--drive", "/tmp/d", "--cd=C:\\MSGS", "--set", "PATH=C:\\;C:\\BIN", "--set=MSG=C:\\M",
         "--no-resident", "--resident", "min_word_length=7", "--resident=option_1=-1", "--resident",
         "status=0xFFFF", "--video-mode", "7", "--keys", "-", "--screen", "out.txt", "--trace=trace.txt"});
    ASSERT_TRUE(all.ok) << all.error;
    const launcher::Options& o = all.options;
    EXPECT_EQ(o.drive, "/tmp/d");
    EXPECT_EQ(o.current_directory, "C:\\MSGS");
    // Repeated --set options add up in the order given, and each NAME=VALUE stays whole,
    // semicolons and backslashes included.
    EXPECT_EQ(o.environment, (std::vector<std::string>{"PATH=C:\\;C:\\BIN", "MSG=C:\\M"}));
    // The settings given after --no-resident are still stored, but they do not turn the resident
    // part on again.
    EXPECT_FALSE(o.resident);
    EXPECT_EQ(o.resident_settings.min_word_length, 7);
    EXPECT_EQ(o.resident_settings.option_1, -1);
    // Hexadecimal is accepted and read as a signed 16-bit value: 0xFFFF is 65535, and 65535 -
    // 65536 = -1.
    EXPECT_EQ(o.resident_settings.status, -1);
    EXPECT_EQ(o.video_mode, 7);
    EXPECT_EQ(o.keys_file, "-");
    EXPECT_EQ(o.screen_file, "out.txt");
    EXPECT_EQ(o.trace_file, "trace.txt");

    EXPECT_EQ(parse_options({"--version"}).options.action, Action::version);
    EXPECT_EQ(parse_options({"--print-keys"}).options.action, Action::print_keys);
    EXPECT_EQ(parse_options({"--version", "--help"}).options.action, Action::help);
    // 65535 is the highest port taken; 65536 is among the refused values below. Without --port the
    // field stays 0.
    const launcher::ParseResult web = parse_options({"--web", "--port", "65535"});
    EXPECT_EQ(web.options.action, Action::web);
    EXPECT_EQ(web.options.port, 65535);
    EXPECT_EQ(parse_options({"--web"}).options.port, 0);
    EXPECT_EQ(parse_options({"-h"}).options.action, Action::help);
    // a value may itself hold '=' and start with "--"
    EXPECT_EQ(parse_options({"--set", "A==B"}).options.environment[0], "A==B");
    EXPECT_EQ(parse_options({"--resident", "description=--x"}).options.resident_settings.description, "--x");
}

// Texts the PC shows or reads are given in UTF-8 and held in code page 437;
// a character without a form there is named.
TEST(Options, ResidentTextsInTheCodePage) {
    const launcher::ParseResult r = parse_options(
        {"--resident", "description=Caf\u00e9 \u2554\u2557", "--resident", "characters=a-z\u00e9-\u00ef"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.resident_settings.description, "Caf\x82 \xc9\xbb");
    // The two ends of the range are converted one by one and the '-' between them stays, so the
    // stored text spans bytes 0x82 to 0x8B.
    EXPECT_EQ(r.options.resident_settings.characters, "a-z\x82-\x8b");
    // the set's own escapes pass through to its grammar
    EXPECT_EQ(parse_options({"--resident", "characters=\\x80-\\x9A"}).options.resident_settings.characters,
              "\\x80-\\x9A");

    // The whole message is compared, so rewording it in the parser means changing it here too. It
    // repeats the option with its value, then names the character and its code point.
    const launcher::ParseResult euro = parse_options({"--resident", "description=5 \u20ac"});
    EXPECT_FALSE(euro.ok);
    EXPECT_EQ(euro.error, "--resident description=5 \u20ac: '\u20ac' (U+20AC) has no code page 437 form");
    // In UTF-8, 0xE9 opens a three-byte sequence. Here the text ends right after it, so the byte
    // is reported by its value.
    EXPECT_NE(parse_options({"--resident", "description=Caf\xe9"}).error.find("byte 0xE9 is not UTF-8"),
              std::string::npos);
}

TEST(Options, BadOnesAreRefusedWithAReason) {
    // Each row is a complete command line. Some fail through a combination, such as a word
    // together with --keys. Others sit at an edge: --drive has no value and --drive= an empty one,
    // 70000 does not fit in 16 bits, and 03x and 80x begin with digits but must be refused for the
    // letter after them.
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"},
        {"-x"},
        {"word", "--keys", "k"},
        {"--words", "list", "--format", "json", "--hyphen", "="},
        {"--format", "json"},
        {"--drive"},
        {"--drive="},
        {"--set", "NOEQUALS"},
        {"--set", "=VALUE"},
        {"--resident", "nonsense=1"},
        {"--resident", "min_word_length=abc"},
        {"--resident", "min_word_length=70000"},
        {"--resident", "novalue"},
        {"--video-mode", "9"},
        {"--video-mode", "03x"},
        {"--no-resident=yes"},
        {"--help=1"},
        {"--keys"},
        {"--web=1"},
        {"--port", "65536"},
        {"--port", "80x"},
        {"--port", "-1"},
        {"--port="},
    };
    for (const auto& arguments : bad) {
        // A refusal needs both a false ok and some text to print. The first argument labels a
        // failure, so a row must not be empty.
        const launcher::ParseResult r = parse_options(arguments);
        EXPECT_FALSE(r.ok) << arguments[0];
        EXPECT_FALSE(r.error.empty()) << arguments[0];
    }
    EXPECT_NE(parse_options({"--frobnicate"}).error.find("--frobnicate"), std::string::npos);
    // The digit 3 cannot come from repeating the refused 9, so the message has to say more than
    // what was typed.
    EXPECT_NE(parse_options({"--video-mode", "9"}).error.find('3'), std::string::npos);
}

TEST(Options, WordsAreTheArgumentsThatAreNoOptions) {
    // The first "-" is the value of --words and no word. After "--" nothing is an option any more,
    // so --three and the last "-" are kept as words, in their order.
    const launcher::Options o = parse_options({"one", "--words", "-", "two", "--", "--three", "-"}).options;
    EXPECT_EQ(o.words, (std::vector<std::string>{"one", "two", "--three", "-"}));
    EXPECT_EQ(o.words_file, "-");
    // Words or a words file make a batch run; --quiet alone does not.
    EXPECT_TRUE(o.batch());
    EXPECT_FALSE(parse_options({"--quiet"}).options.batch());
}

TEST(Options, StatusesStayClearOfTheProgramsCodes) {
    // The list is written out by hand, so a new status is checked only once it is added here.
    // Statuses 0 and 1 also occur as the program's own endings in the terminal tests.
    for (int s : {launcher::status::usage, launcher::status::keys_ran_out, launcher::status::no_input,
                  launcher::status::machine_fault, launcher::status::terminal_error,
                  launcher::status::unavailable, launcher::status::output_lost}) {
        EXPECT_NE(s, 0);
        EXPECT_NE(s, 1);
        EXPECT_NE(s, 255);
    }
    // Plain substring search: it shows that the help mentions each item, not where or with what
    // explanation.
    const std::string help = launcher::help_text();
    for (const char* word : {"--drive",
                             "--cd",
                             "--set",
                             "--no-resident",
                             "--resident",
                             "--video-mode",
                             "--keys",
                             "--screen",
                             "--trace",
                             "--print-keys",
                             "--web",
                             "--port",
                             "module F word_length=N ax=N",
                             "resident holds",
                             "exit CODE",
                             "64",
                             "65",
                             "69",
                             "70",
                             "74"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

}  // namespace
