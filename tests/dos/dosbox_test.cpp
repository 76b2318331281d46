// SILBORA.COM in DOSBox with the real resident and module: sessions of
// words, refused words, fatal starts, the message file, what a second run
// finds, a module that changes every register, too little memory, and
// Ctrl-C while typing. DOS raises interrupt 23h for a Ctrl-C byte that the
// key read (INT 21h 08h) takes from the redirected input, so the program's
// break routine is tested here as on the virtual PC.
#include <gtest/gtest.h>

#include "support/dosbox_rig_support.h"

namespace {

using namespace dosbox_rig;

TEST(DosPackage, ModuleIsAFlatImageThatFitsItsBlock) {
    if (!have_package()) {
        GTEST_SKIP() << "the DOS package was not built";
    }
    const std::string image = read_file(package / "QUILMAR/USDICT.DH1");
    ASSERT_GE(image.size(), 2u);
    EXPECT_LE(image.size(), module_block);
    EXPECT_NE(image.substr(0, 2), "MZ");
    // SILBORA.COM is one segment: code and data below 64 KiB with the PSP
    EXPECT_LT(fs::file_size(package / "SILBORA.COM"), 0x10000u - 0x100u);
}

TEST(DosBox, SessionWithSeveralWords) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("hyphenation") + enter("table") + enter("Example") + enter("computer") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("session", r.screen);
}

TEST(DosBox, WordsTheLoopOrTheModuleRefuse) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("cat") + key_escape;
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("too_short", r.screen);

    Scratch second;
    run.keys = enter("pneumonoultramicroscopicsilicovolcanoconiosis") + key_escape;
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("no_result", r.screen);
}

TEST(DosBox, EmptyWordWithMinimumZeroAndNoLimits) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_enter) + key_escape;
    run.resident_settings = "min_word_length=0";
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("empty_word", r.screen);

    Scratch second;
    run.keys = enter("computer") + key_escape;
    run.resident_settings = "min_before_hyphen=0 min_after_hyphen=0";
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("no_limits", r.screen);
}

TEST(DosBox, FatalStarts) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        const char* screen;
        DosRun run;
        int status;
    };
    DosRun no_message_file;
    no_message_file.message_dir = "-";
    // the program's own copy of the signature is scanned too, and never
    // taken for a resident
    DosRun no_resident;
    no_resident.resident = false;
    DosRun cannot_serve;
    cannot_serve.resident_settings = "status=-1";
    const Case cases[] = {{"no_message_file", no_message_file, exit_failure},
                          {"no_resident", no_resident, exit_no_resident},
                          {"status_minus_1", cannot_serve, exit_failure}};
    for (const Case& c : cases) {
        Scratch scratch;
        const Result r = run_in_dosbox(scratch, c.run);
        EXPECT_EQ(r.status, c.status) << c.screen;
        expect_host_screen(c.screen, r.screen);
    }
}

TEST(DosBox, MessageFileInAnMsgDirectory) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("example") + key_escape;
    run.message_dir = "MSGS";
    run.set = {"PATH=C:\\NOWHERE", "MSG=C:\\OTHER;C:\\MSGS"};
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("msg_directory", r.screen);

    Scratch second;
    run.set = {"PATH=C:\\NOWHERE"};
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_failure);
}

// What the program hands back at its end is what the resident gives the
// next run: its own limits, not the working values 1 and 1, also when the
// module could not be loaded.
TEST(DosBox, SecondRunFindsTheResidentsOwnLimits) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("hyphenation") + enter("table") + enter("Example") + enter("computer") + key_escape;
    run.runs = 2;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("session", r.screen);

    Scratch second;
    run.module = false;
    const Result without_module = run_in_dosbox(second, run);
    EXPECT_EQ(without_module.status, exit_failure);
    EXPECT_NE(without_module.screen.find("Letters before a hyphen: 2    Letters after a hyphen: 3"),
              std::string::npos)
        << without_module.screen;
}

// The gate to the module against a module that comes back with every
// register but AX changed, on a stack of its own, with the direction flag
// set: the program goes on unharmed, word after word.
TEST(DosBox, ModuleThatChangesEveryRegister) {
    SKIP_WITHOUT_DOSBOX();
    const fs::path hostile = package.parent_path() / "testing" / "HOSTILE.DH1";
    ASSERT_TRUE(fs::exists(hostile)) << hostile;
    Scratch scratch;
    DosRun run;
    run.module_image = hostile;
    run.keys = enter("computer") + enter("example") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    const std::vector<std::string> shown = rows(r.screen);
    ASSERT_EQ(shown.size(), 26u) << r.screen;
    EXPECT_EQ(shown[12], "                    example     ab~cd") << r.screen;
    // the rest of the screen as after an ordinary session
    std::vector<std::string> expected = rows(read_file(fs::path(SILBORA_E2E_DATA) / "session.screen"));
    ASSERT_EQ(expected.size(), 26u);
    for (std::size_t row = 0; row < expected.size(); ++row) {
        if (row != 12) {
            EXPECT_EQ(shown[row], expected[row]) << "row " << row;
        }
    }
}

// Too little memory for the program gets its own line and status 1, with
// nothing written outside the block it was given.
TEST(DosBox, TooLittleMemoryForTheProgram) {
    SKIP_WITHOUT_DOSBOX();
    if (machine == dos_machine::Machine::dosbox_x) {
        // its shell's redirections fail in the memory left, so the batch
        // cannot report
        GTEST_SKIP() << "DOSBox-X's shell cannot redirect with this little memory";
    }
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_escape);
    run.before = {"EATMEM 0E3A"};
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_failure);
    EXPECT_NE(r.screen.find("Not enough memory: 64 KiB are needed."), std::string::npos) << r.screen;
}

// Ctrl-C while a word is typed: the program's routine keeps the run going,
// the edit goes on, Esc drops the half-typed word, as on the virtual PC.
TEST(DosBox, CtrlCWhileTypingIsHarmless) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = std::string("hyph") + key_ctrl_c + enter("enation") + "exam" + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("break_and_esc", r.screen);
}

// The DOS clock (CLOCK.COM) read between runs of one and the same session:
// each run executes the same instructions, so every interval comes out the
// same to well within a tick, over some thirty of the BIOS's ticks. A tick
// that ended while the clock was read and went uncounted, or a count read
// in the wrong half of the BIOS's square wave, is a jump of a whole or
// half a tick (65,536 or 32,768 of the timer's steps).
TEST(DosBox, ClockTimesEqualRunsEqually) {
    SKIP_WITHOUT_DOSBOX();
    constexpr int sessions = 30;
    constexpr double tolerance = 0.05;  // of the median interval
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_escape);
    run.before = {"CLOCK > T.TXT"};
    for (int i = 0; i < sessions; ++i) {
        run.before.emplace_back("SILBORA < KEYS.BIN");
        run.before.push_back("CLOCK run" + std::to_string(i) + " >> T.TXT");
    }
    run.outputs = {"T.TXT"};
    const Result r = run_in_dosbox(scratch, run);
    const std::vector<std::string> lines = rows(r.files.at("T.TXT"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(sessions + 1)) << r.files.at("T.TXT");
    std::vector<double> steps;
    steps.reserve(lines.size());
    for (const std::string& line : lines) {
        steps.push_back(std::strtod(line.c_str() + line.rfind(' ') + 1, nullptr));
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        intervals.push_back(steps[i] - steps[i - 1]);
    }
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // a session to the title and out is some tens of milliseconds
    constexpr double steps_a_second = 1193182;
    EXPECT_GT(median, steps_a_second / 1000);
    EXPECT_LT(median, steps_a_second / 2);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        EXPECT_NEAR(intervals[i], median, median * tolerance)
            << "interval " << i << " of " << r.files.at("T.TXT");
    }
}

}  // namespace
