// Batch runs of the built silbora: the lines against the screens of
// headless runs that type the same words, JSON read back with jq, word
// lists and pipes, and the statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "components/module/pattern_cache.h"
#include "host/codepage.h"
#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::read_file;
using launcher_test::run_shell;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

// Codes written to the --keys file: Enter hands the typed word over, Escape then ends the run.
constexpr char key_enter = 13;
constexpr char key_escape = 27;
constexpr int screen_columns = 80;

// Splits text at line feeds, dropping them. A final line feed adds no empty line, text after the
// last one counts as a line, and empty lines in between are kept: "a\n\nb" gives "a", "" and "b",
// while empty text gives no lines at all. The tests rely on this when they compare the number of
// lines with the number of words.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The word as keys: its code page 437 codes, characters without one left out.
std::string as_keys(const std::string& word) {
    std::string keys;
    std::size_t at = 0;
    while (at < word.size()) {
        char32_t c = 0;
        uint8_t code = 0;
        // A length of 0 means the byte here starts no valid character. The step below is then one
        // byte, so the loop moves on and tries again at the next one.
        const std::size_t length = host::decode_utf8(word, at, c);
        // The glyph of a control code gives that control code: an eighth note would become 13,
        // which is Enter, and end the word early.
        if (length != 0 && host::to_code_page(c, host::code_page_437(), code)) {
            keys.push_back(static_cast<char>(code));
        }
        at += length == 0 ? 1 : length;
    }
    return keys;
}

// Row number of a --screen text as 80 characters.
std::u32string screen_row(const std::string& screen, int number) {
    const std::string line = lines_of(screen).at(static_cast<std::size_t>(number));
    std::u32string row;
    std::size_t at = 0;
    while (at < line.size()) {
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(line, at, c);
        // A byte that does not decode still takes one column, so the columns after it keep their
        // numbers.
        row.push_back(length == 0 ? U'\uFFFD' : c);
        at += length == 0 ? 1 : length;
    }
    // Padding to the full width lets the caller join two rows and have column 0 of the second
    // follow column 79 of the first.
    row.resize(screen_columns, U' ');
    return row;
}

// What a headless run that types word and Enter shows after the word and
// its five spaces, on row 12 and what runs on into row 13.
std::string shown_on_screen(const std::string& word) {
    ScratchDirectory scratch;
    write_file(scratch.path / "keys", as_keys(word) + key_enter + key_escape);
    const auto o = run_silbora("--keys " + quoted((scratch.path / "keys").string()) + " --screen -");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::u32string rows = screen_row(o.out, 12) + screen_row(o.out, 13);
    // The first space from column 20 on is taken as the end of the word, so the word itself must
    // hold none. For a word of 28 letters starting at column 20, the gap is at 48 and the answer
    // starts at 53; an answer of 38 characters then reaches index 90, past the 80 columns of row
    // 12, which is why row 13 is joined on.
    const std::size_t gap = rows.find(U' ', 20);
    std::u32string shown = rows.substr(gap + 5);
    // If only blanks are left, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole text
    // is erased.
    shown.erase(shown.find_last_not_of(U' ') + 1);
    std::string text;
    for (const char32_t c : shown) {
        host::append_utf8(text, c);
    }
    return text;
}

// 49 is the longest word taken as typed; the longer one below adds 11 letters, which the next test
// expects to be reported as cut.
const std::string letters_49 = "pneumonoultramicroscopicsilicovolcanoconiosisxxxx";
const std::string letters_60 = letters_49 + "yyyyyyyyyyy";

TEST(Batch, LinesShowWhatTheScreenShowsForTheSameWords) {
    struct Case {
        std::string word;
        std::string shown;  // empty: only compared with the screen
    };
    const Case cases[] = {
        {"hyphenation", "hy-phen-ation"},
        {"an", "The word is too short."},
        {"antidisestablishmentarianism", "an-tidis-es-tab-lish-men-tar-i-an-is~m"},  // runs into row 13
        {"Ärger", "Ärg~er"},
        {"naïve", ""},
        {"straße", ""},  // ß is a Latin letter of code page 437: a word character
        {letters_49, "No hyphenation found."},
        {letters_60, "No hyphenation found."},
    };
    std::string arguments;
    for (const Case& c : cases) {
        arguments += " " + quoted(c.word);
    }
    const auto batch = run_silbora(arguments);
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::vector<std::string> lines = lines_of(batch.out);
    ASSERT_EQ(lines.size(), std::size(cases)) << batch.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Case& c = cases[i];
        const std::string shown = shown_on_screen(c.word);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown) << c.word;
        }
        const std::string& line = lines[i];
        EXPECT_EQ(line.substr(0, line.find('\t', c.word.size() + 1)), c.word + "\t" + shown);
    }
}

TEST(Batch, InputTheProgramWouldChangeIsNamedOnTheLineAndOnStandardError) {
    struct Case {
        std::string word;
        std::string line;
        std::string warned = "";  // the word as the warning shows it, when not as given
    };
    const Case cases[] = {
        {"ab=cdef", "ab=cdef\tabcde~f\tchanged on input: not word characters \"=\""},
        {"ab\x01"
         "cdef",
         "ab\x01"
         "cdef\tabcde~f\tchanged on input: not word characters \"\\x01\"",
         "ab\\x01cdef"},
        {"€uro", "€uro\tThe word is too short.\tchanged on input: no code page 437 form \"€\""},
        {"a\xff"
         "bcdef",
         "a\xff"
         "bcdef\tabcde~f\tchanged on input: not UTF-8 \"\\xFF\"",
         "a\\xFFbcdef"},
        {"ab\u266Acdef",  // its code is Enter's
         "ab\u266Acdef\tabcde~f\tchanged on input: key codes, not typed \"\u266A\""},
        {letters_60, letters_60 + "\tNo hyphenation found.\tchanged on input: cut after 49 characters \"" +
                         std::string(11, 'y') + "\""},
        {"hyphenation", "hyphenation\thy-phen-ation"},
    };
    std::string arguments;
    for (const Case& c : cases) {
        arguments += " " + quoted(c.word);
    }
    const auto o = run_silbora(arguments);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = lines_of(o.out);
    const std::vector<std::string> warnings = lines_of(o.err);
    ASSERT_EQ(lines.size(), std::size(cases)) << o.out;
    ASSERT_EQ(warnings.size(), std::size(cases) - 1) << o.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], cases[i].line);
        if (i < warnings.size()) {
            const std::string& line = cases[i].line;
            const std::string& warned = cases[i].warned.empty() ? cases[i].word : cases[i].warned;
            EXPECT_EQ(warnings[i], "silbora: " + warned + ": " + line.substr(line.rfind('\t') + 1));
        }
    }
    // each warning right after its word's line, where both go to one place
    const auto both = run_shell(quoted(SILBORA_BINARY) + " academic ab=cdef computer ab\\? 2>&1");
    EXPECT_EQ(both.out,
              "academic\ta~ca-dem~ic\nab=cdef\tabcde~f\tchanged on input: not word characters \"=\"\n"
              "silbora: ab=cdef: changed on input: not word characters \"=\"\ncomputer\tcom-put~er\n"
              "ab?\tThe word is too short.\tchanged on input: not word characters \"?\"\n"
              "silbora: ab?: changed on input: not word characters \"?\"\n");
    // the code page named is the run's
    const auto other_page = run_silbora("--code-page 850 " + quoted("€uro"));
    EXPECT_EQ(other_page.out,
              "€uro\tThe word is too short.\tchanged on input: no code page 850 form \"€\"\n");
    EXPECT_EQ(other_page.err, "silbora: €uro: changed on input: no code page 850 form \"€\"\n");
}

TEST(Batch, JsonLinesReadBack) {
    if (run_shell("command -v jq").status != 0) {
        GTEST_SKIP() << "jq is not installed";
    }
    const std::string fields =
        "[.word, .received, .shown, (.usable|tostring), (.suppressed|tostring), .result, .outcome, "
        "(.changes|tostring)] | @tsv";
    const auto o =
        run_shell(quoted(SILBORA_BINARY) +
                  " --format json academic an 'stra\xc3\x9f\x65' 'quo\"te' | jq -r " + quoted(fields));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "academic\tacademic\ta~ca-dem~ic\t[3]\t[1,6]\thyphenated\thyphenated\t[]\n"
              "an\tan\tThe word is too short.\t[]\t[]\ttoo short\ttoo short\t[]\n"
              "straße\tstraße\ts~traße\t[]\t[1]\thyphenated\thyphenated\t[]\n"
              "quo\"te\tquote\tquote\t[]\t[]\thyphenated\tchanged on input\t"
              "[{\"characters\":\"\\\\\"\",\"change\":\"not a word character\"}]\n");  // @tsv doubles '\\'
}

// The word as given, with the hyphen text at the points the program
// showed for it; none where the program hyphenated another word.
TEST(Batch, HyphenTextGoesAtEachUsablePointOfTheWordAsGiven) {
    const auto soft = run_silbora("--hyphen=\"$(printf '\\302\\255')\" hyphenation academic an");
    ASSERT_EQ(soft.status, 0) << soft.err;
    EXPECT_EQ(soft.out, "hy\u00ADphen\u00ADation\naca\u00ADdemic\nan\n");
    const auto o =
        run_silbora("--hyphen = '(computers).' Hyphenation, stra\u00DFe hy?phenation " + quoted(letters_60));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "(com=put=ers).\nHy=phen=ation,\nstra\u00DFe\nhy?phenation\n" + letters_60 + "\n");
}

// A cache entry of the patterns that its checksum passes but a pattern file
// could not give (here a limit past any word) is refused and made again
// from the pattern file, as a stale one is: the same lines, and the entry
// the program writes again is the true one.
TEST(Batch, AHostileCacheEntryIsMadeAgainFromThePatternFile) {
    launcher_test::ScratchDirectory cache;
    const std::string run = "XDG_CACHE_HOME=" + quoted(cache.path.string()) + " " + quoted(SILBORA_BINARY) +
                            " --patterns " +
                            quoted(std::string(SILBORA_TESTS_SOURCE) + "/module/data/nonstandard.dic") +
                            " asszony col\u00b7lecci\u00f3 nagy-asszony </dev/null";
    const auto first = launcher_test::run_shell(run);
    ASSERT_EQ(first.status, 0) << first.err;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(cache.path / "silbora")) {
        entries.push_back(entry.path());
    }
    ASSERT_EQ(entries.size(), 1u);
    const std::string genuine = launcher_test::read_file(entries[0].string());
    constexpr std::size_t first_level_limits = 68;  // after the header and the level count
    std::string hostile = genuine;
    ASSERT_GT(hostile.size(), first_level_limits);
    hostile[first_level_limits] = 100;
    components::seal_compiled_patterns(hostile);
    std::ofstream(entries[0], std::ios::binary | std::ios::trunc) << hostile;
    const auto second = launcher_test::run_shell(run);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(launcher_test::read_file(entries[0].string()), genuine);
}

// A pattern file's non-standard points (PATTERN/TEXT,START,COUNT): the
// row shows them as any point, the JSON line names what is put in place
// there, and the hyphen text goes in with the letters put in place, in the
// word's case (where the hyphen text is visible); a point the program
// suppressed keeps its letters.
TEST(Batch, NonStandardPointsCarryTheirReplacement) {
    const std::string patterns =
        "--patterns " + quoted(std::string(SILBORA_TESTS_SOURCE) + "/module/data/nonstandard.dic");
    const auto json = run_silbora(patterns + " --format json asszony col\u00b7lecci\u00f3 hanyag");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(
        json.out,
        "{\"word\":\"asszony\",\"received\":\"asszony\",\"shown\":\"as-szo-ny\",\"usable\":[2,5],"
        "\"suppressed\":[],\"result\":\"hyphenated\",\"outcome\":\"hyphenated\",\"changes\":[],"
        "\"replacements\":[{\"point\":2,\"from\":1,\"count\":3,\"before\":\"sz\",\"after\":\"sz\"}]}\n"
        "{\"word\":\"col\u00b7lecci\u00f3\",\"received\":\"col\u00b7lecci\u00f3\",\"shown\":\"col\u00b7-"
        "lecci\u00f3\",\"usable\":[4],\"suppressed\":[],\"result\":\"hyphenated\",\"outcome\":"
        "\"hyphenated\",\"changes\":[],\"replacements\":[{\"point\":4,\"from\":3,\"count\":1,\"before\":"
        "\"\",\"after\":\"\"}]}\n"
        "{\"word\":\"hanyag\",\"received\":\"hanyag\",\"shown\":\"ha-nyag\",\"usable\":[2],\"suppressed\":[],"
        "\"result\":\"hyphenated\",\"outcome\":\"hyphenated\",\"changes\":[]}\n");
    const std::string words = " asszony Schiffahrt col\u00b7lecci\u00f3 ASSZONY '(asszony).' hanyag";
    const auto one = run_silbora(patterns + " --hyphen = --jobs 1" + words);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "asz=szo=ny\nSchiff=fahrt\ncol=lecci\u00f3\nASZ=SZO=NY\n(asz=szo=ny).\nha=nyag\n");
    const auto three = run_silbora(patterns + " --hyphen = --jobs 3" + words);
    EXPECT_EQ(three.out, one.out);
    const auto suppressed = run_silbora(patterns + " --resident min_before_hyphen=3 --hyphen = asszony");
    EXPECT_EQ(suppressed.out, "asszo=ny\n");
    // a soft hyphen cannot show the letters: the point is left out, the
    // word kept as given
    const auto soft = run_silbora(patterns + " --hyphen $(printf '\\302\\255') --jobs 1" + words);
    EXPECT_EQ(
        soft.out,
        "asszo\u00adny\nSchiffahrt\ncol\u00b7lecci\u00f3\nASSZO\u00adNY\n(asszo\u00adny).\nha\u00adnyag\n");
}

TEST(Batch, WordListsFromFilesAndStandardInput) {
    ScratchDirectory scratch;
    const fs::path list = scratch.path / "list.txt";
    // a byte order mark first, no line end at the end
    write_file(list, "\xEF\xBB\xBF  academic\r\n\tcomputer  hyphenation\n\nan");
    const std::string expected =
        "typewriter\ttype-writ~er\nacademic\ta~ca-dem~ic\ncomputer\tcom-put~er\n"
        "hyphenation\thy-phen-ation\nan\tThe word is too short.\n";
    const auto from_file = run_silbora("typewriter --words " + quoted(list.string()));
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, expected);
    const auto from_input = run_silbora("typewriter --words -", list.string());
    EXPECT_EQ(from_input.status, 0) << from_input.err;
    EXPECT_EQ(from_input.out, expected);
    const auto nothing = run_silbora("--words -");
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    EXPECT_EQ(nothing.out, "");
}

// The program started with arguments, its standard input and output on
// pipes: to_child writes to it, from_child reads from it; the child's pid,
// or -1 when the pipes or the fork failed.
pid_t start_piped(std::initializer_list<const char*> arguments, int& to_child, int& from_child) {
    int in[2];
    int out[2];
    if (pipe(in) != 0) {
        return -1;
    }
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    std::vector<char*> argv{const_cast<char*>(SILBORA_BINARY)};
    for (const char* argument : arguments) {
        argv.push_back(const_cast<char*>(argument));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        execv(SILBORA_BINARY, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_child = in[1];
    from_child = out[0];
    return pid;
}

// A line comes out as soon as its word is done, while the list is still open.
TEST(Batch, LinesAreStreamedThroughPipes) {
    int to_child = -1;
    int from_child = -1;
    const pid_t pid = start_piped({"--words", "-"}, to_child, from_child);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(write(to_child, "academic\n", 9), 9);
    std::string got;
    pollfd ready{from_child, POLLIN, 0};
    while (got.find('\n') == std::string::npos && poll(&ready, 1, 10000) == 1) {
        char buffer[256];
        const ssize_t n = read(from_child, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, "academic\ta~ca-dem~ic\n");
    close(to_child);
    int status = 0;
    waitpid(pid, &status, 0);
    close(from_child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Batch, FailuresEndWithAStatusAndAMessage) {
    ScratchDirectory scratch;
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // in standard error
    };
    const Case cases[] = {
        {"--drive " + quoted(std::string(SILBORA_TEST_DATA) + "/empty_drive") + " academic", 1,
         "silbora: **ERROR -2 OPENING MESSAGE FILE\n"},
        {"--no-resident academic", 255, "silbora: No resident dictionary was found."},
        {"--resident status=-1 academic", 1, "silbora: "},
        {"--words " + quoted((scratch.path / "none").string()), 66, "cannot read the words from "},
        {"--words " + quoted(scratch.path.string()), 66, "cannot read the words from "},
        {"academic >/dev/full", 74, "silbora: cannot write the results: "},
        {"--format xml academic", 64, "--format is text or json"},
        {"--format json --hyphen = academic", 64, "cannot be used together"},
        {"--hyphen = --keys /dev/null", 64, "need words"},
        {"--keys /dev/null academic", 64, "cannot be used together"},
    };
    for (const Case& c : cases) {
        const auto o = run_silbora(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.arguments << "\n" << o.err;
        if (c.status != 74) {
            EXPECT_EQ(o.out, "") << c.arguments;
        }
    }
}

}  // namespace

// Splitting the words across jobs: the bytes of one job, in a real pipe,
// warnings in place among the lines, and the statuses.
class BatchJobs : public ::testing::Test {
protected:
    // Every outcome, a warning among them, over enough words that four
    // workers take many blocks each; the list opens with a byte order mark,
    // its words end in every blank, and one word is longer than a read of
    // the list.
    static std::string word_list() {
        const std::vector<std::string> kinds = {
            "academic", "an",       "xyzzy",      "a+b", "hyphenation",          "caf\xC3\xA9",
            "don't",    letters_60, "typewriter", "a",   "computer\xE2\x82\xAC", "rhythm"};
        const std::string blanks[] = {"\n", " ", "\r\n", "\t", "\v\f  "};
        std::string list = "\xEF\xBB\xBF";
        for (std::size_t i = 0; i < 12000; ++i) {
            list += kinds[(i * 7 + i / 13) % kinds.size()] + blanks[i % 3 == 0 ? 0 : i % 5];
            if (i == 7000) {
                list += std::string(40000, 'q') + "\n";
            }
        }
        return list;
    }
};

TEST_F(BatchJobs, FourJobsGiveTheBytesOfOne) {
    ScratchDirectory scratch;
    const fs::path list = scratch.path / "words";
    write_file(list, word_list());
    const std::string binary = quoted(SILBORA_BINARY);
    for (const std::string format : {"", "--format json", "--hyphen ="}) {
        // the lines and warnings through one pipe show their order to each other
        const auto run = [&](const char* jobs) {
            // words on the command line first, then the list's
            std::string command = "cat " + quoted(list.string());
            command.append(" | ").append(binary).append(" ").append(format);
            command.append(" --words - academic 'two words' ''");
            command.append(" --jobs ").append(jobs).append(" 2>&1 | cat");
            return run_shell(command);
        };
        const auto one = run("1");
        const auto four = run("4");
        EXPECT_EQ(one.status, 0) << one.out.substr(0, 400);
        EXPECT_EQ(four.status, 0);
        EXPECT_EQ(lines_of(one.out).size(), lines_of(four.out).size()) << format;
        EXPECT_TRUE(one.out == four.out) << format;
        EXPECT_NE(one.out.find("silbora: a+b: changed on input"), std::string::npos);
        if (format.empty()) {
            for (const char* outcome : {"The word is too short.", "xyzzy\txyzzy\n", "a~ca-dem~ic"}) {
                EXPECT_NE(one.out.find(outcome), std::string::npos) << outcome;
            }
        }
    }
}

TEST_F(BatchJobs, StatusesAndRefusals) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"--jobs 4 academic hyphenation >/dev/full", 74, "silbora: cannot write the results: "},
        {"--jobs 0 academic", 64, "--jobs is a number"},
        {"--jobs 3x academic", 64, "--jobs is a number"},
        {"--jobs 2 --text /dev/null", 64, "--jobs goes with a batch run"},
        {"--jobs 2 --screen - academic", 64, "--jobs 1 only"},
        {"--drive " + quoted(std::string(SILBORA_TEST_DATA) + "/empty_drive") + " --jobs 4 academic", 1,
         "silbora: **ERROR -2 OPENING MESSAGE FILE\n"},
    };
    for (const Case& c : cases) {
        const auto o = run_silbora(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.arguments << "\n" << o.err;
    }
}

// The first SIGTERM ends the run and every job: standard output, which
// each job's process holds, reaches its end.
TEST_F(BatchJobs, ASignalEndsEveryJob) {
    int to_child = -1;
    int from_child = -1;
    const pid_t pid = start_piped({"--jobs", "4", "--words", "-"}, to_child, from_child);
    ASSERT_GT(pid, 0);
    // enough words that every job has started
    std::string words;
    for (int i = 0; i < 300; ++i) {
        words += "academic\n";
    }
    ASSERT_EQ(write(to_child, words.data(), words.size()), static_cast<ssize_t>(words.size()));
    std::string got;
    pollfd ready{from_child, POLLIN, 0};
    const auto read_some = [&] {
        char buffer[4096];
        const ssize_t n = read(from_child, buffer, sizeof buffer);
        got.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        return n > 0;
    };
    while (got.size() < 300 * std::string("academic\ta~ca-dem~ic\n").size() && poll(&ready, 1, 10000) == 1 &&
           read_some()) {
    }
    ASSERT_EQ(lines_of(got).size(), 300u);
    kill(pid, SIGTERM);
    bool at_end = false;
    while (poll(&ready, 1, 10000) == 1) {
        if (!read_some()) {
            at_end = true;
            break;
        }
    }
    EXPECT_TRUE(at_end) << "a job outlived the signal";
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    close(to_child);
    close(from_child);
}
