// The launcher against hostile surroundings: inputs that are directories,
// outputs that cannot be written, values the virtual PC cannot take, and
// signals in the middle of a headless run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::read_file;
using launcher_test::run_shell;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

const std::string silbora = quoted(SILBORA_BINARY);

// Keys for a run of some seconds: many words, then Esc.
std::string many_words(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) {
        keys += "hyphenation\r";
    }
    return keys + "\x1b";
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));  // a cut line shows as the last one
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(HostileRuns, InputsThatAreDirectoriesAreReadErrors) {
    ScratchDirectory scratch;
    const auto named = run_silbora("--keys " + quoted(scratch.path.string()));
    EXPECT_EQ(named.status, 66);
    EXPECT_NE(named.err.find("directory"), std::string::npos) << named.err;
    const auto standard_input = run_silbora("", scratch.path.string());
    EXPECT_EQ(standard_input.status, 66);
    EXPECT_NE(standard_input.err.find("directory"), std::string::npos) << standard_input.err;
}

TEST(HostileRuns, EveryLostOutputChangesTheStatus) {
    ScratchDirectory scratch;
    write_file(scratch.path / "keys", "word\r\x1b");
    const std::string keys = quoted((scratch.path / "keys").string());
    struct Case {
        std::string command;
        std::string says;
    };
    const Case cases[] = {
        {silbora + " --keys " + keys + " --screen /dev/full", "screen"},
        {silbora + " --keys " + keys + " --screen /dev/null --trace /dev/full", "trace"},
        {silbora + " --keys " + keys + " --screen - >/dev/full", "screen"},
        {silbora + " <" + keys + " >/dev/full", "results"},
        {silbora + " --keys " + keys + " --screen /dev/null --trace - >/dev/full", "trace"},
        {silbora + " --help >/dev/full", "standard output"},
        {silbora + " --version >/dev/full", "standard output"},
        {silbora + " --language list >/dev/full", "standard output"},
        // standard output closed: the results are lost, not put in the screen file
        {silbora + " --screen " + quoted((scratch.path / "screen").string()) + " word 1>&-", "results"},
    };
    for (const Case& c : cases) {
        const auto o = run_shell(c.command);
        EXPECT_EQ(o.status, 74) << c.command;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.command << ": " << o.err;
    }
}

// Two outputs that are one file, however named: refused before either is
// written, the file as it was.
TEST(HostileRuns, TwoOutputsThatAreOneFileAreRefused) {
    ScratchDirectory scratch;
    const std::string file = (scratch.path / "out").string();
    const std::string link = (scratch.path / "link").string();
    fs::create_symlink("out", link);
    const std::string dotted = (scratch.path / "." / "out").string();
    struct Case {
        std::string arguments;
        bool by_names;  // else the shell's redirection has emptied the file already
    };
    const Case cases[] = {
        {"--screen " + quoted(file) + " --trace " + quoted(file) + " word >/dev/null", true},
        {"--screen " + quoted(file) + " --trace " + quoted(link) + " word >/dev/null", true},
        {"--screen " + quoted(dotted) + " word >" + quoted(file), false},
        {"--keys /dev/null --trace " + quoted(link) + " --screen - >" + quoted(file), false},
    };
    for (const Case& c : cases) {
        write_file(file, "kept\n");
        const auto o = run_shell(silbora + " " + c.arguments);
        EXPECT_EQ(o.status, 64) << c.arguments;
        EXPECT_NE(o.err.find("are one file"), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(read_file(file), c.by_names ? "kept\n" : "") << c.arguments;
    }
    // one file through standard output twice only interleaves: allowed
    const auto both = run_shell(silbora + " --keys /dev/null --screen - --trace - >" + quoted(file));
    EXPECT_EQ(both.status, 65) << both.err;
}

// An input that is one of the outputs, however named: refused before any
// output is emptied, the input as it was (by names), or the run refused
// all the same where the shell's redirection got to the file first.
TEST(HostileRuns, AnInputThatIsAnOutputIsRefused) {
    ScratchDirectory scratch;
    const std::string file = (scratch.path / "in").string();
    const std::string link = (scratch.path / "link").string();
    fs::create_symlink("in", link);
    const std::string patterns = "ISO8859-1\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1b1\n";
    const std::string words = "abab\n";
    const std::string f = quoted(file);
    const std::string l = quoted(link);
    struct Case {
        std::string arguments;
        std::string content;  // what the input holds
        std::string says;     // the input as named
    };
    const Case cases[] = {
        {"--words " + f + " --screen " + l, words, "--words " + file},
        {"--words " + f + " --jobs 1 --trace " + f, words, "--words " + file},
        {"--words - --trace " + l + " <" + f, words, "standard input"},
        {"--words " + l + " >>" + f, words, "--words " + link},
        {"--text " + f + " --trace " + l + " >/dev/null", words, "--text " + file},
        {"--text " + f + " >>" + f, words, "--text " + file},
        {"--keys " + f + " --trace " + l + " --screen /dev/null", "abab\r\x1b", "--keys " + file},
        {"--keys " + l + " --screen " + f, "abab\r\x1b", "--keys " + link},
        {"--exceptions " + f + " --screen " + l + " abab", "a-b-ab\n", "--exceptions " + file},
        {"--patterns " + l + " --trace " + f + " abab", patterns, "--patterns " + link},
        {"--check " + l + " >>" + f, "ab-ab\n", "--check " + link},
        {"--patterns " + f + " --why abab >>" + l, patterns, "--patterns " + file},
    };
    for (const Case& c : cases) {
        write_file(file, c.content);
        const auto o = run_shell(silbora + " " + c.arguments);
        EXPECT_EQ(o.status, 64) << c.arguments;
        EXPECT_NE(o.err.find(c.says + " and "), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_NE(o.err.find("are one file"), std::string::npos) << c.arguments << ": " << o.err;
        EXPECT_EQ(read_file(file), c.content) << c.arguments;
    }
    // a file read twice is no clash
    write_file(file, words);
    const auto twice = run_shell(silbora + " --words " + f + " --exceptions " + l);
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out, "abab\tThe word is too short.\n");

    // the drive's files, as the run finds them: the message file (also
    // along MSG), the drive's exceptions, the module and the patterns it names
    const fs::path drive = scratch.path / "drive";
    fs::create_directories(drive / "QUILMAR");
    fs::create_directories(drive / "M");
    launcher_test::copy_bundled_messages(drive);
    launcher_test::copy_bundled_messages(drive / "M");
    const std::string image = read_file(std::string(SILBORA_DATA) + "/drive/QUILMAR/USDICT.DH1");
    write_file(drive / "QUILMAR" / "USDICT.DH1", image.substr(0, 8) + "C:\\QUILMAR\\P.DIC" + '\0');
    write_file(drive / "QUILMAR" / "P.DIC", patterns);
    write_file(drive / "QUILMAR" / "USDICT.EXC", "ababa-bab\n");
    fs::create_symlink(drive / "QUILMAR" / "USDICT.DH1", scratch.path / "image");
    fs::create_symlink(drive / "QUILMAR", scratch.path / "q");
    const std::string d = " --drive " + quoted(drive.string()) + " ";
    const std::string q = (scratch.path / "q").string();
    const Case on_drive[] = {
        {d + "--screen " + quoted((drive / "QUILMAR" / ".." / "SILBORA.MSG").string()) + " abab", "",
         "the message file silbora.msg"},
        {d + "--cd QUILMAR --set " + quoted("MSG=C:\\M") + " --trace " +
             quoted((drive / "M" / "SILBORA.MSG").string()) + " abab",
         "", "the message file C:\\M\\silbora.msg"},
        {d + "--trace " + quoted(q + "/USDICT.EXC") + " abab", "",
         "the drive's exceptions C:\\QUILMAR\\USDICT.EXC"},
        {d + "--screen " + quoted((scratch.path / "image").string()) + " abab", "",
         "the module \\QUILMAR\\USDICT.DH1"},
        {d + "--trace " + quoted(q + "/../QUILMAR/P.DIC") + " abab", "",
         "the module's patterns C:\\QUILMAR\\P.DIC"},
        {d + "abab >>" + quoted(q + "/USDICT.EXC"), "", "the drive's exceptions C:\\QUILMAR\\USDICT.EXC"},
    };
    const std::vector<fs::path> drive_files = {drive / "SILBORA.MSG", drive / "M" / "SILBORA.MSG",
                                               drive / "QUILMAR" / "USDICT.EXC",
                                               drive / "QUILMAR" / "USDICT.DH1", drive / "QUILMAR" / "P.DIC"};
    std::vector<std::string> before;
    before.reserve(drive_files.size());
    for (const fs::path& kept : drive_files) {
        before.push_back(read_file(kept));
    }
    for (const Case& c : on_drive) {
        const auto o = run_shell(silbora + c.arguments);
        EXPECT_EQ(o.status, 64) << c.arguments;
        EXPECT_NE(o.err.find(c.says + " and "), std::string::npos) << c.arguments << ": " << o.err;
        for (std::size_t i = 0; i < drive_files.size(); ++i) {
            EXPECT_EQ(read_file(drive_files[i]), before[i]) << c.arguments << ": " << drive_files[i];
        }
    }
    // the same drive read with the outputs elsewhere: its patterns and exceptions are the ones taken
    const auto elsewhere = run_shell(silbora + d + "--trace " + quoted((scratch.path / "trace").string()) +
                                     " ababababa abababab");
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.out, "ababababa\ta~b-a-b-a-b-a~b~a\nabababab\tababa-bab\n");
}

TEST(HostileRuns, ATraceIntoAClosedPipeEndsTheRunByThatSignal) {
    ScratchDirectory scratch;
    write_file(scratch.path / "keys", many_words(3000));
    const std::string pipeline = "set -o pipefail; " + silbora + " --keys " +
                                 quoted((scratch.path / "keys").string()) +
                                 " --screen /dev/null --trace - | head -c 1";
    const auto o = run_shell("bash -c " + quoted(pipeline));
    EXPECT_EQ(o.status, 128 + SIGPIPE) << o.err;
}

TEST(HostileRuns, ValuesTheMachineCannotTakeAreUsageErrors) {
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"--set X=" + std::string(40000, 'a'), "--set"},
        {"--set A=" + std::string(20000, 'a') + " --set B=" + std::string(20000, 'b'), "--set"},
        {"--resident segment=0", "segment"},
        {"--resident segment=0x9FFF", "--resident"},  // the stand-in does not fit below 640 KiB
    };
    for (const Case& c : cases) {
        const auto o = run_silbora(c.arguments);
        EXPECT_EQ(o.status, 64) << c.arguments.substr(0, 40);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err.substr(0, 200);
    }
    // the largest environment that fits still runs
    const auto fits = run_silbora("--set X=" + std::string(32000, 'a') + " academic");
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.out, "academic\ta~ca-dem~ic\n");
}

// An image that names a file outside the drive and the pattern folder:
// refused as a missing pattern file is, the reason traced and on standard
// error at the end, and the run otherwise as without patterns.
TEST(HostileRuns, AModuleImageNamingAnOutsideFileIsRefused) {
    ScratchDirectory scratch;
    const fs::path drive = scratch.path / "drive";
    fs::create_directories(drive / "QUILMAR");
    launcher_test::copy_bundled_messages(drive);
    std::string image = read_file(fs::path(SILBORA_DATA) / "drive" / "QUILMAR" / "USDICT.DH1").substr(0, 8);
    image += std::string("/etc/passwd") + '\0';
    write_file(drive / "QUILMAR" / "USDICT.DH1", image);
    write_file(scratch.path / "keys", "hyphenation\r\x1b");
    const fs::path trace = scratch.path / "trace";
    const auto o = run_silbora("--drive " + quoted(drive.string()) + " --keys " +
                               quoted((scratch.path / "keys").string()) + " --screen /dev/null --trace " +
                               quoted(trace.string()));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("could not load its patterns: /etc/passwd: it is neither on drive C:"),
              std::string::npos)
        << o.err;
    const std::string events = read_file(trace);
    EXPECT_NE(events.find("module patterns refused: /etc/passwd: "), std::string::npos) << events;
    EXPECT_NE(events.find("module 0 word_length=11 ax=0"), std::string::npos) << events;
}

// On a terminal it cannot drive, the status is 71 and nothing else, also
// in the sanitizer build (where the terminal library's own records are
// not counted as leaks).
TEST(HostileRuns, ATerminalThatCannotBeDrivenGivesStatus71) {
    if (run_shell("command -v script").status != 0) {
        GTEST_SKIP() << "script(1) is not installed";
    }
    const auto o = run_shell("TERM=no-such-terminal script -qec " + quoted(silbora) + " /dev/null");
    EXPECT_EQ(o.status, 71) << o.out;
    EXPECT_NE(o.out.find("cannot drive this terminal"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("LeakSanitizer"), std::string::npos) << o.out;
}

// A long headless run stopped by a signal: the screen file whole, the trace
// in complete lines ending with the signal and the resident's own limits
// (the program's stop path ran), and the process ended by that signal.
TEST(HostileRuns, ASignalFinishesTheOutputsAndEndsTheRunByIt) {
    ScratchDirectory scratch;
    const fs::path keys = scratch.path / "keys";
    write_file(keys, many_words(200000));
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(number);
        const fs::path screen = scratch.path / "screen";
        const fs::path trace = scratch.path / "trace";
        fs::remove(screen);
        fs::remove(trace);  // a trace that grows is this run's: its handlers are in place
        const std::vector<std::string> arguments = {SILBORA_BINARY,  "--keys",  keys.string(), "--screen",
                                                    screen.string(), "--trace", trace.string()};
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<char*> argv;
            argv.reserve(arguments.size() + 1);
            for (const std::string& a : arguments) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            const rlimit no_core{0, 0};  // SIGQUIT would leave a core file
            setrlimit(RLIMIT_CORE, &no_core);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // until the run is well under way: the trace has grown
        for (int i = 0; i < 1000 && (!fs::exists(trace) || fs::file_size(trace) == 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(child, number);
        int raw = 0;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        ASSERT_TRUE(WIFSIGNALED(raw)) << "status " << WEXITSTATUS(raw);
        EXPECT_EQ(WTERMSIG(raw), number);

        const std::vector<std::string> screen_lines = lines(read_file(screen));
        ASSERT_EQ(screen_lines.size(), 26u);
        EXPECT_EQ(screen_lines.back().rfind("cursor ", 0), 0u);
        const std::string events = read_file(trace);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), '\n');
        const std::vector<std::string> trace_lines = lines(events);
        ASSERT_GE(trace_lines.size(), 3u);
        EXPECT_EQ(trace_lines[trace_lines.size() - 3], "exit 0");
        EXPECT_EQ(trace_lines[trace_lines.size() - 2], "signal " + std::to_string(number));
        EXPECT_EQ(trace_lines.back(),
                  "resident holds min_word_length=5 min_before_hyphen=2 min_after_hyphen=3");
    }
}

}  // namespace
