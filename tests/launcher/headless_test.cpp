// Headless runs of the built silbora: keys from a file, the final screen
// and the trace checked, the launcher's own statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::read_file;
using launcher_test::row;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

// Both roots are set when the tests are built. The fixtures hold key files and the screens
// expected from them. The bundled drive is only read or copied here, and a test that needs a
// changed drive builds it in a ScratchDirectory.
const fs::path fixtures = SILBORA_TEST_DATA;
const fs::path bundled_drive = fs::path(SILBORA_DATA) / "drive";

// Gives the bare path: callers wrap it in quoted() inside a command line, but pass it as it is for
// the second argument of run_silbora, the file for standard input.
std::string fixture(const std::string& name) { return (fixtures / name).string(); }

TEST(Headless, FinalScreensMatchTheFixtures) {
    // An empty keys name stands for no keys at all. Those two runs end with 255 and 1, not with
    // the 65 of keys running out, so the program must stop before it asks for a key.
    struct Case {
        std::string arguments;
        std::string keys;
        std::string screen;
        int status;
    };
    const Case cases[] = {
        {"", "word_then_esc.keys", "word_then_esc.screen", 0},
        {"--no-resident", "", "no_resident.screen", 255},
        {"--drive " + quoted(fixture("empty_drive")), "", "no_message_file.screen", 1},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        const fs::path screen = scratch.path / "screen.txt";
        // The empty name must not reach fixture(), which would then name the fixtures folder
        // itself, and a directory given to --keys is refused with 66.
        const std::string keys = c.keys.empty() ? "/dev/null" : fixture(c.keys);
        const auto o =
            run_silbora(c.arguments + " --keys " + quoted(keys) + " --screen " + quoted(screen.string()));
        EXPECT_EQ(o.status, c.status) << c.screen << "\n" << o.err;
        EXPECT_EQ(read_file(screen), read_file(fixtures / c.screen)) << c.screen;
    }
}

// Standard input that is no terminal gives words, as --words - does; keys
// come from it only with --keys -.
TEST(Headless, StandardInputGivesWordsAndKeysOnlyWithKeysOption) {
    ScratchDirectory scratch;
    write_file(scratch.path / "words", "academic\nhyphenation\n");
    const auto words = run_silbora("", (scratch.path / "words").string());
    EXPECT_EQ(words.status, 0) << words.err;
    EXPECT_EQ(words.out, "academic\ta~ca-dem~ic\nhyphenation\thy-phen-ation\n");
    // The same through a pipe instead of a redirected file: neither is a terminal, so both give
    // words. The search from position 0 below is a test for how the output starts.
    const auto piped =
        launcher_test::run_shell("echo academic | " + quoted(SILBORA_BINARY) + " --format json");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.rfind("{\"word\":\"academic\"", 0), 0u) << piped.out;
    // With --keys - the same input is typed into the program, so no result lines come out. The
    // screen appears on standard output only once --screen - asks for it, as the next run shows.
    const auto keys = run_silbora("--keys -", fixture("word_then_esc.keys"));
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_EQ(keys.out, "");
    const auto screen = run_silbora("--keys - --screen -", fixture("word_then_esc.keys"));
    EXPECT_EQ(screen.out, read_file(fixtures / "word_then_esc.screen"));
}

TEST(Headless, KeysRunningOutEndTheRunWithStatus65) {
    ScratchDirectory scratch;
    // Enter finishes the first word, then a, b and a backspace leave "a" typed with neither Enter
    // nor Esc after it, so the program is still waiting when the file ends.
    write_file(scratch.path / "keys", std::string("hyphenation\rab\b"));
    const fs::path trace = scratch.path / "trace.txt";
    const auto o = run_silbora("--keys " + quoted((scratch.path / "keys").string()) + " --screen - --trace " +
                               quoted(trace.string()));
    EXPECT_EQ(o.status, 65);
    EXPECT_NE(o.err.find("keys ran out"), std::string::npos) << o.err;
    EXPECT_EQ(row(o.out, 10), "          Word to hyphenate: a");
    // Rows and columns count from 0. The prompt line is 10 spaces and 20 characters, columns 0 to
    // 29, so the cursor stands at column 30 of row 10; row 25 is the line after the 25 screen
    // rows.
    EXPECT_EQ(row(o.out, 25), "cursor 10 30");
    const std::string events = read_file(trace);
    // The leading newline ties the match to the start of a line. What the resident holds is still
    // written after the keys ran out, while the missing exit line shows that the program did not
    // end by itself.
    EXPECT_NE(events.find("\nkeys ran out\nresident holds "), std::string::npos) << events;
    EXPECT_EQ(events.find("exit "), std::string::npos) << events;
}

TEST(Headless, TraceShowsTheCallsTheExitAndWhatTheResidentHolds) {
    ScratchDirectory scratch;
    const fs::path trace = scratch.path / "trace.txt";
    // The limits differ from the 1 and 1 that the program sets for its module call, so putting
    // them back can be told from leaving them alone. The second is given in hexadecimal and is
    // traced as plain 2.
    const auto o = run_silbora("--resident min_before_hyphen=4 --resident min_after_hyphen=0x2 --keys " +
                               quoted(fixture("word_then_esc.keys")) + " --screen /dev/null --trace " +
                               quoted(trace.string()));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string events = read_file(trace);
    // This loop checks only that each text is somewhere in the trace, not the order.
    for (const char* line :
         {"resident 0\n", "resident 1 min_before_hyphen=1 min_after_hyphen=1\n", "resident 2\n",
          "module 0 word_length=11 ax=", "resident 1 min_before_hyphen=4 min_after_hyphen=2\n", "module 4 ",
          "exit 0\n"}) {
        EXPECT_NE(events.find(line), std::string::npos) << line << " in\n" << events;
    }
    // the kept limits went back before the program ended, and the last line says so
    EXPECT_LT(events.find("module 0 "), events.find("exit 0"));
    const std::string last = "resident holds min_word_length=5 min_before_hyphen=4 min_after_hyphen=2\n";
    // Needed before the subtraction below: on a shorter trace the unsigned difference would wrap
    // and substr would throw.
    ASSERT_GE(events.size(), last.size());
    EXPECT_EQ(events.substr(events.size() - last.size()), last);
}

TEST(Headless, EnvironmentAndCurrentDirectoryReachTheProgram) {
    // a drive of its own: the message file in C:\MSGS, the module where it belongs
    ScratchDirectory drive;
    fs::copy(bundled_drive / "QUILMAR", drive.path / "QUILMAR", fs::copy_options::recursive);
    // The messages go into MSGS and not into the root, so the plain run below has to fail; without
    // that, the runs with options would prove nothing.
    fs::create_directory(drive.path / "MSGS");
    launcher_test::copy_bundled_messages(drive.path / "MSGS");
    const std::string base = "--drive " + quoted(drive.path.string()) + " --keys " +
                             quoted(fixture("word_then_esc.keys")) + " --screen -";
    const auto plain = run_silbora(base);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, read_file(fixtures / "no_message_file.screen"));
    // Each of these must be enough by itself to find the messages. Four backslashes here are two
    // for the shell and one for silbora, so it gets C:\MSGS, and the escaped semicolon stays part
    // of the value instead of ending the command. The second case has to go on past a folder that
    // does not exist, and the last names the folder in lower case and without a drive.
    for (const std::string& extra : {std::string("--set MSG=C:\\\\MSGS"),
                                     std::string("--set PATH=C:\\\\ --set "
                                                 "MSG=C:\\\\NONE\\;C:\\\\MSGS"),
                                     std::string("--cd C:\\\\MSGS"), std::string("--cd=msgs")}) {
        std::string command = base;
        command.append(" ").append(extra);
        const auto o = run_silbora(command);
        EXPECT_EQ(o.status, 0) << extra << "\n" << o.err;
        EXPECT_EQ(o.out, read_file(fixtures / "word_then_esc.screen")) << extra;
    }
}

TEST(Headless, MachineFaultEndsTheRunWithStatus70) {
    // a module file that holds no code: the far call into it stops the machine
    ScratchDirectory drive;
    launcher_test::make_faulting_drive(drive.path);
    // The trace goes to standard output and the screen to /dev/null, so o.out holds trace lines
    // alone and the search for an exit line cannot hit screen text.
    const auto o = run_silbora("--drive " + quoted(drive.path.string()) + " --keys " +
                               quoted(fixture("word_then_esc.keys")) + " --trace - --screen /dev/null");
    EXPECT_EQ(o.status, 70);
    EXPECT_NE(o.err.find("machine fault: far call to "), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("\nfault far call to "), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("exit "), std::string::npos) << o.out;
}

TEST(Headless, InstalledCopyUsesTheInstalledDrive) {
    ScratchDirectory prefix;
    // cmake --install wants the top of the build tree, so this relies on the binary lying directly
    // in it.
    const std::string build_tree = fs::path(SILBORA_BINARY).parent_path().string();
    const auto installed = launcher_test::run_shell("cmake --install " + quoted(build_tree) + " --prefix " +
                                                    quoted(prefix.path.string()));
    if (installed.status != 0) {
        GTEST_SKIP() << "cannot install: " << installed.err;
    }
    const std::string binary = (prefix.path / "bin" / "silbora").string();
    const std::string run =
        quoted(binary) + " --keys " + quoted(fixture("word_then_esc.keys")) + " --screen -";
    const auto o = launcher_test::run_shell(run + " </dev/null");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, read_file(fixtures / "word_then_esc.screen"));
    // without the installed message file it is the installed drive that fails
    for (const auto& entry : fs::directory_iterator(prefix.path / "share" / "silbora" / "drive")) {
        // Only files directly in the drive's root go; its folders, with the module in them, stay.
        // A binary that still read the drive of the build tree would find its messages there and
        // end with 0, not 1.
        if (entry.is_regular_file()) {
            fs::remove(entry.path());
        }
    }
    const auto without = launcher_test::run_shell(run + " </dev/null");
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.out, read_file(fixtures / "no_message_file.screen"));
}

TEST(Headless, LauncherStatusesForBadCommandLines) {
    // Each case holds the arguments, the status and a text to expect. 64 is for a command line
    // that is wrong in itself, 66 for a path it names that cannot be used, whether as input or as
    // output. Doubled backslashes are again halved by the shell, so the message shows C:\NOWHERE.
    const launcher_test::Refusal cases[] = {
        {"--bogus", 64, "--bogus"},
        {"--video-mode 9", 64, "--video-mode"},
        {"--set NOEQUALS", 64, "NAME=VALUE"},
        {"--resident colour=3", 64, "colour"},
        {"--keys", 64, "--keys"},
        {"extra --keys /dev/null", 64, "--keys"},
        {"--drive /nonexistent/silbora", 66, "silbora: --drive /nonexistent/silbora: no such directory\n"},
        {"--drive /dev/null", 66, "silbora: --drive /dev/null: not a directory\n"},
        {"--cd C:\\\\NOWHERE", 66, "silbora: --cd C:\\NOWHERE: no such directory on drive C:\n"},
        {"--cd D:\\\\", 66, "silbora: --cd D:\\: the PC has no drive D:, only C:\n"},
        {"--keys /nonexistent/keys", 66, "/nonexistent/keys"},
        {"--keys /dev/null --trace /nonexistent/dir/trace", 66, "/nonexistent/dir/trace"},
        // what runs no words takes none
        {"--web academic", 64, "--web takes no words, not 'academic'"},
        {"--language list academic", 64, "--language list takes no words"},
        {"--version extra", 64, "--version takes no words"},
        {"--help extra", 64, "--help takes no words"},
        {"--port 8000 academic", 64, "--port needs --web"},
        {"--text /dev/null academic", 64, "--text takes no other words"},
        {"--markup html academic", 64, "--markup and --no-cache need --text"},
        {"--text /nonexistent/text", 66, "cannot read the text from /nonexistent/text: No such file"},
    };
    for (const launcher_test::Refusal& c : cases) {
        launcher_test::expect_refused(c);
    }
    EXPECT_NE(run_silbora("--bogus").err.find("usage: silbora"), std::string::npos);

    const auto help = run_silbora("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--trace FILE"), std::string::npos);
    const auto version = run_silbora("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("silbora ", 0), 0u);
}

}  // namespace

namespace {

// The module's patterns missing: the screen shows no result for every
// word, and standard error says why at the end of the run.
TEST(Headless, PatternsThatDidNotLoadAreReportedOnStandardError) {
    ScratchDirectory scratch;
    const fs::path drive = scratch.path / "drive";
    fs::create_directories(drive / "QUILMAR");
    launcher_test::copy_bundled_messages(drive);
    const std::string image = read_file(bundled_drive / "QUILMAR" / "USDICT.DH1");
    // The image keeps its first 8 bytes; the path of the pattern file starts right after them and
    // ends at a zero byte.
    constexpr std::size_t pattern_path_at = 8;
    const std::string missing = (scratch.path / "no-such-patterns.dic").string();
    // The zero is added as a character, since a "\0" literal would append nothing. The path lies
    // in the scratch folder, where no such file is made, so loading has to fail.
    write_file(drive / "QUILMAR" / "USDICT.DH1", image.substr(0, pattern_path_at) + missing + '\0');
    // Esc ends the program normally; without it the keys would run out and the status would be 65
    // instead of 0.
    write_file(scratch.path / "keys", "hyphenation\r\x1b");
    const auto o = run_silbora("--drive " + quoted(drive.string()) + " --keys " +
                               quoted((scratch.path / "keys").string()) + " --screen -");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("hyphenation     No hyphenation found."), std::string::npos) << o.out;
    // The report must be the first thing on standard error. The reason after the last colon is
    // left open.
    EXPECT_EQ(
        o.err.rfind("silbora: the hyphenation module could not load its patterns: " + missing + ": ", 0), 0u)
        << o.err;

    // The counterpart: the same keys on the bundled drive leave standard error empty, so the
    // report comes from the missing patterns and not from every run.
    const auto good =
        run_silbora("--keys " + quoted((scratch.path / "keys").string()) + " --screen /dev/null");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
}

}  // namespace
