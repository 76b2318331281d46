// The interactive front end in a real terminal: silbora under tmux, keys
// sent with send-keys, the screen read back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "launcher_test_support.h"

namespace {

using launcher_test::quoted;
using launcher_test::run_shell;

bool have_tmux() { return run_shell("command -v tmux").status == 0; }

// A tmux server of the test's own running one command in an 80x25 pane.
class TmuxSession {
public:
    explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25)
        : tmux_("tmux -f /dev/null -S " + quoted((socket_directory_.path / "socket").string())) {
        // the shell says whether the terminal's modes came back as they were
        const std::string shell = "s=$(stty -g); env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command +
                                  "; echo EXIT=$?; [ \"$(stty -g)\" = \"$s\" ] && echo RESTORED; sleep 30";
        started_ = run_shell(tmux_ + " new-session -d -x " + std::to_string(columns) + " -y " +
                             std::to_string(rows) + " -s t " + quoted(shell))
                       .status == 0;
    }
    ~TmuxSession() { run_shell(tmux_ + " kill-server"); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    void send(const std::string& keys) { run_shell(tmux_ + " send-keys -t t " + keys); }
    void resize(int columns, int rows) {
        run_shell(tmux_ + " resize-window -t t -x " + std::to_string(columns) + " -y " +
                  std::to_string(rows));
    }
    std::string pane() { return run_shell(tmux_ + " capture-pane -p -t t").out; }
    std::string cursor() { return run_shell(tmux_ + " display -p -t t '#{cursor_y} #{cursor_x}'").out; }
    // The process the pane's shell runs now.
    std::string child() {
        const std::string shell = run_shell(tmux_ + " display -p -t t '#{pane_pid}'").out;
        return run_shell("pgrep -P " + shell.substr(0, shell.find('\n'))).out;
    }

    // Waits until the pane shows text; false after a few seconds.
    bool wait_for(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            if (pane().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

private:
    launcher_test::ScratchDirectory socket_directory_;  // the server's socket, gone with the test
    std::string tmux_;
    bool started_ = false;
};

// The headless screen without its cursor line, as capture-pane shows it.
std::string as_pane(std::string screen, std::string& cursor) {
    const std::size_t at = screen.rfind("cursor ");
    cursor = screen.substr(at + 7);
    screen.erase(at);
    return screen;
}

TEST(Terminal, InteractiveRunShowsWhatAHeadlessRunShows) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux(quoted(SILBORA_BINARY));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
    // tmux sends Home as ESC[1~ and Backspace as DEL
    tmux.send("hyphenation Enter");
    ASSERT_TRUE(tmux.wait_for("hy-phen-ation")) << tmux.pane();
    tmux.send("abcd Home x End BSpace");
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate: xbc\n")) << tmux.pane();

    std::string cursor;
    // the same keys as DOS bytes, headless
    const auto headless = run_shell("printf 'hyphenation\\rabcd\\000\\107x\\000\\117\\010' | " +
                                    quoted(SILBORA_BINARY) + " --keys - --screen -");
    ASSERT_EQ(headless.status, 65);
    const std::string screen = as_pane(headless.out, cursor);
    EXPECT_EQ(tmux.pane(), screen);
    EXPECT_EQ(tmux.cursor(), cursor);

    tmux.send("Escape");
    ASSERT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
    // after Esc the terminal is the shell's again, without the program's screen
    EXPECT_EQ(tmux.pane().find("Word to hyphenate"), std::string::npos) << tmux.pane();
}

TEST(Terminal, LastScreenStaysAfterAFailedRun) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    // no message file: the program's own error line and its status
    {
        TmuxSession tmux(quoted(SILBORA_BINARY) + " --drive " +
                         quoted(std::string(SILBORA_TEST_DATA) + "/empty_drive"));
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for("RESTORED")) << tmux.pane();
        EXPECT_EQ(tmux.pane().rfind("**ERROR -2 OPENING MESSAGE FILE\nEXIT=1\nRESTORED\n", 0), 0u)
            << tmux.pane();
    }
    // a module that is no code: the machine stops at the far call
    launcher_test::ScratchDirectory drive;
    launcher_test::make_faulting_drive(drive.path);
    TmuxSession tmux(quoted(SILBORA_BINARY) + " --drive " + quoted(drive.path.string()));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("RESTORED")) << tmux.pane();
    const std::string pane = tmux.pane();
    EXPECT_NE(pane.find("Interactive Hyphenation Checker"), std::string::npos) << pane;
    EXPECT_NE(pane.find("silbora: machine fault: far call to "), std::string::npos) << pane;
    EXPECT_NE(pane.find("EXIT=70\nRESTORED"), std::string::npos) << pane;
}

TEST(Terminal, SignalEndsTheRunWithTheTerminalRestored) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    for (const char* name : {"TERM", "HUP", "INT"}) {
        TmuxSession tmux(quoted(SILBORA_BINARY));
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
        const std::string pid = tmux.child();
        ASSERT_FALSE(pid.empty());
        run_shell(std::string("kill -") + name + " " + pid);
        ASSERT_TRUE(tmux.wait_for("RESTORED")) << name << "\n" << tmux.pane();
        EXPECT_EQ(tmux.pane().find("Word to hyphenate:"), std::string::npos) << name << "\n" << tmux.pane();
    }
}

TEST(Terminal, SmallTerminalGetsAMessageUntilItIsLargeEnough) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux(quoted(SILBORA_BINARY), 60, 20);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("this terminal has 60x20")) << tmux.pane();
    tmux.send("word");  // typed while too small: taken, shown once it fits
    tmux.resize(90, 30);
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate: word")) << tmux.pane();
    EXPECT_EQ(tmux.pane().find("this terminal has"), std::string::npos) << tmux.pane();
    tmux.resize(79, 25);
    ASSERT_TRUE(tmux.wait_for("this terminal has 79x25")) << tmux.pane();
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate: word")) << tmux.pane();
    EXPECT_EQ(tmux.cursor(), "10 33\n");
    tmux.send("Escape");
    EXPECT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
}

TEST(Terminal, PrintKeysShowsWhatKeysBecome) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux(quoted(SILBORA_BINARY) + " --print-keys");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Ctrl-D ends")) << tmux.pane();
    for (const std::string key : {"Home", "C-Left", "C-Right", "DC", "Escape", "C-c", "-l \u00e9"}) {
        tmux.send(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    for (const char* shown : {"0 71 Home", "0 115 Ctrl+Left", "0 116 Ctrl+Right", "0 83 Del", "27 Esc",
                              "3 Ctrl-C", "130 '\u00e9'"}) {
        EXPECT_TRUE(tmux.wait_for(shown)) << shown << " in\n" << tmux.pane();
    }
    tmux.send("C-d");
    ASSERT_TRUE(tmux.wait_for("EXIT=0")) << tmux.pane();
    EXPECT_NE(tmux.pane().find("0 71 Home"), std::string::npos) << tmux.pane();
}

}  // namespace
