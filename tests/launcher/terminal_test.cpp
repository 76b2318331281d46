// The interactive front end in a real terminal: silbora under tmux, keys
// sent with send-keys, the screen read back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_support.h"

namespace {

using launcher_test::quoted;
using launcher_test::run_shell;

bool have_tmux() { return run_shell("command -v tmux").status == 0; }

// How a pane runs its command: in a shell that reports how it ended, or
// typed into an interactive shell with job control.
enum class Shell { reporting, interactive };

// A tmux server of the test's own running one command in an 80x25 pane.
class TmuxSession {
public:
    explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25,
                         Shell kind = Shell::reporting)
        : tmux_("tmux -f /dev/null -S " + quoted((socket_directory_.path / "socket").string())) {
        // the shell says whether the terminal's modes came back as they were
        const std::string shell =
            kind == Shell::interactive
                ? "env LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
                : "s=$(stty -g); env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command +
                      "; echo EXIT=$?; [ \"$(stty -g)\" = \"$s\" ] && echo RESTORED; sleep 30";
        started_ = run_shell(tmux_ + " new-session -d -x " + std::to_string(columns) + " -y " +
                             std::to_string(rows) + " -s t " + quoted(shell))
                       .status == 0;
        if (started_ && kind == Shell::interactive) {
            send(quoted(command) + " Enter");
        }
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
    std::string tty() {
        const std::string name = run_shell(tmux_ + " display -p -t t '#{pane_tty}'").out;
        return name.substr(0, name.find('\n'));
    }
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

// A large pattern file says it is loading while libhyphen reads it, but not
// once its compiled form is in the cache and it loads at once. What the
// terminal got is logged by script(1) between the pane and the program.
TEST(Terminal, ALongLoadIsAnnouncedOnlyWithoutTheCompiledForm) {
    if (!have_tmux() || run_shell("command -v script").status != 0 ||
        !std::filesystem::exists("/usr/share/hyphen/hyph_de_DE.dic")) {
        GTEST_SKIP() << "needs tmux, script and the German patterns";
    }
    launcher_test::ScratchDirectory scratch;
    const std::string command = quoted(SILBORA_BINARY) + " --language de";
    for (const bool first : {true, false}) {
        const std::string log = (scratch.path / (first ? "first" : "second")).string();
        TmuxSession tmux("script -qec " + quoted(command) + " " + quoted(log));
        ASSERT_TRUE(tmux.started());
        bool up = false;
        for (int i = 0; i < 12 && !up; ++i) {
            up = tmux.wait_for("Word to hyphenate:");  // the first load takes seconds
        }
        ASSERT_TRUE(up) << tmux.pane();
        tmux.send("Escape");
        ASSERT_TRUE(tmux.wait_for("EXIT=0")) << tmux.pane();
        const bool announced =
            launcher_test::read_file(log).find("Loading German patterns...") != std::string::npos;
        EXPECT_EQ(announced, first) << (first ? "first" : "second") << " start";
    }
}

TEST(Terminal, SignalEndsTheRunWithTheTerminalRestored) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    // in order (TERM, HUP, INT, QUIT) or at once (the others): restored alike
    for (const char* name : {"TERM", "HUP", "INT", "QUIT", "USR1", "ALRM", "USR2", "VTALRM"}) {
        TmuxSession tmux("sh -c " + quoted("ulimit -c 0; exec " + quoted(SILBORA_BINARY)));
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
        const std::string pid = tmux.child();
        ASSERT_FALSE(pid.empty());
        run_shell(std::string("kill -") + name + " " + pid);
        ASSERT_TRUE(tmux.wait_for("RESTORED")) << name << "\n" << tmux.pane();
        EXPECT_EQ(tmux.pane().find("Word to hyphenate:"), std::string::npos) << name << "\n" << tmux.pane();
    }
}

// The screen a headless run shows after keys (DOS bytes, printf escapes).
std::string headless_pane(const std::string& keys, std::string& cursor) {
    const auto run = run_shell("printf '" + keys + "' | " + quoted(SILBORA_BINARY) + " --keys - --screen -");
    return as_pane(run.out, cursor);
}

std::string first_lines(const std::string& text, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        at = at == std::string::npos ? at : at + 1;
    }
    return text.substr(0, at);
}

TEST(Terminal, WhyExplainsTheLastWordBelowAnUnchangedScreen) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    constexpr int tall = 50;
    TmuxSession tmux(quoted(SILBORA_BINARY) + " --why", 80, tall);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("shows here")) << tmux.pane();
    tmux.send("hyphenation Enter");
    ASSERT_TRUE(tmux.wait_for("after 6  hyphen|ation  5 from hen5at: usable")) << tmux.pane();
    tmux.send("com");
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate: com\n")) << tmux.pane();

    // the PC's 25 rows and the cursor are those of a headless run of the same keys
    std::string cursor;
    const auto headless =
        run_shell("printf 'hyphenation\\rcom' | " + quoted(SILBORA_BINARY) + " --keys - --screen -");
    const std::string screen = as_pane(headless.out, cursor);
    const std::string pane = tmux.pane();
    EXPECT_EQ(first_lines(pane, 25), first_lines(screen, 25));
    EXPECT_EQ(tmux.cursor(), cursor);
    EXPECT_NE(pane.find("\nhyphenation  hy-phen-ation\n"), std::string::npos) << pane;

    tmux.send("puter Enter");
    ASSERT_TRUE(tmux.wait_for("\ncomputer  com-put~er\n")) << tmux.pane();
    EXPECT_EQ(tmux.pane().find("hyphenation  hy-phen-ation"), std::string::npos) << tmux.pane();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
}

TEST(Terminal, EveryTerminalSizeShowsWhereTheCursorIs) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    std::string cursor;
    {
        // 80x24: rows 0 to 23 are the whole working screen
        TmuxSession tmux(quoted(SILBORA_BINARY), 80, 24);
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
        tmux.send("hyphenation Enter");
        ASSERT_TRUE(tmux.wait_for("hy-phen-ation")) << tmux.pane();
        EXPECT_EQ(tmux.pane(), first_lines(headless_pane("hyphenation\\r", cursor), 24));
        EXPECT_EQ(tmux.cursor(), cursor);
        tmux.send("Escape");
        EXPECT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
    }
    // 40x12: a window that follows the cursor, an arrow for the rest
    TmuxSession tmux(quoted(SILBORA_BINARY), 40, 12);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
    EXPECT_NE(tmux.pane().find("\u2192\n"), std::string::npos) << tmux.pane();  // more to the right
    tmux.send("representationalism");
    ASSERT_TRUE(tmux.wait_for("representationalism\n")) << tmux.pane();
    EXPECT_NE(tmux.pane().find("\u2194\n"), std::string::npos) << tmux.pane();  // both sides now
    // the cursor stays in sight, just after the last letter
    const std::string pane = tmux.pane();
    const std::size_t row_start = pane.rfind('\n', pane.find("representationalism")) + 1;
    const std::size_t column = pane.find("representationalism") - row_start + 19;
    EXPECT_EQ(tmux.cursor(), "10 " + std::to_string(column) + "\n");
    // larger again: the whole screen as a headless run has it
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for("Interactive Hyphenation Checker")) << tmux.pane();
    EXPECT_EQ(tmux.pane(), headless_pane("representationalism", cursor));
    EXPECT_EQ(tmux.cursor(), cursor);
    // tiny: the rows being written come into sight with the cursor's row
    tmux.resize(20, 6);
    tmux.send("Enter");
    EXPECT_TRUE(tmux.wait_for("yphenate:\n\n representationalis")) << tmux.pane();
    tmux.send("Escape");
    EXPECT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
}

TEST(Terminal, SuspendAndResumeRepaintTheWholeScreen) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux(SILBORA_BINARY, 80, 25, Shell::interactive);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
    tmux.send("word");
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate: word")) << tmux.pane();
    std::string cursor;
    const std::string screen = headless_pane("word", cursor);
    // Ctrl-Z from the keyboard, then SIGTSTP from elsewhere
    for (const char* how : {"keyboard", "signal"}) {
        if (std::string(how) == "keyboard") {
            tmux.send("C-z");
        } else {
            const std::string pid = tmux.child();  // the interactive shell's one child
            ASSERT_FALSE(pid.empty());
            run_shell("kill -TSTP " + pid.substr(0, pid.find('\n')));
        }
        ASSERT_TRUE(tmux.wait_for("Stopped")) << how << "\n" << tmux.pane();
        EXPECT_EQ(tmux.pane().find("Word to hyphenate"), std::string::npos) << how << "\n" << tmux.pane();
        tmux.send("fg Enter");
        ASSERT_TRUE(tmux.wait_for("Interactive Hyphenation Checker")) << how << "\n" << tmux.pane();
        EXPECT_TRUE(tmux.wait_for("Press Esc to leave the program.")) << how;
        EXPECT_EQ(tmux.pane(), screen) << how;
        EXPECT_EQ(tmux.cursor(), cursor) << how;
    }
    tmux.send("Escape");
    // the shell has the terminal again once the program's screen is gone
    for (int i = 0; i < 200 && tmux.pane().find("Press Esc") != std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    tmux.send("'echo EXIT=$?' Enter");
    EXPECT_TRUE(tmux.wait_for("EXIT=0")) << tmux.pane();
}

TEST(Terminal, CtrlLRepaintsOverWhatElseWasWritten) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux(quoted(SILBORA_BINARY));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
    // another program writes over the screen and leaves its colours set
    run_shell("printf '\\033[2J\\033[5;5Hgarbage\\033[31;44m' > " + tmux.tty());
    ASSERT_TRUE(tmux.wait_for("garbage")) << tmux.pane();
    tmux.send("C-l");
    ASSERT_TRUE(tmux.wait_for("Interactive Hyphenation Checker")) << tmux.pane();
    std::string cursor;
    EXPECT_TRUE(tmux.wait_for("Press Esc to leave the program."));
    EXPECT_EQ(tmux.pane(), headless_pane("", cursor));
    EXPECT_EQ(tmux.cursor(), cursor);
    tmux.send("Escape");
    EXPECT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
}

TEST(Terminal, RedirectedOutputStillDrawsOnTheTerminal) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    launcher_test::ScratchDirectory scratch;
    const std::string out = (scratch.path / "out.txt").string();
    for (const std::string& redirect :
         std::vector<std::string>{" > " + quoted(out), " | cat > " + quoted(out)}) {
        TmuxSession tmux(quoted(SILBORA_BINARY) + redirect);
        ASSERT_TRUE(tmux.started());
        ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << redirect << "\n" << tmux.pane();
        tmux.send("hyphenation Enter");
        ASSERT_TRUE(tmux.wait_for("hy-phen-ation")) << redirect << "\n" << tmux.pane();
        tmux.send("Escape");
        ASSERT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << redirect << "\n" << tmux.pane();
        // the file has the results, nothing of the drawing
        EXPECT_EQ(launcher_test::read_file(out), "hyphenation\thy-phen-ation\n") << redirect;
    }
}

// In the C locale the keys are read as UTF-8 (its ASCII says nothing of the
// bytes above), and the screen is drawn in ASCII, '?' for what it lacks.
TEST(Terminal, CLocaleKeepsTheWholeBurst) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    launcher_test::ScratchDirectory scratch;
    const std::string screen = (scratch.path / "screen.txt").string();
    TmuxSession tmux("env LANG=C LC_ALL=C " + quoted(SILBORA_BINARY) + " --screen " + quoted(screen));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
    tmux.send("-l na\u00efve");  // one burst, a two-byte character inside it
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate: na?ve\n")) << tmux.pane();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
    EXPECT_NE(launcher_test::read_file(screen).find("Word to hyphenate: na\u00efve\n"), std::string::npos)
        << launcher_test::read_file(screen);
}

// In a Latin-1 locale (made for the test) the keys are Latin-1 bytes.
TEST(Terminal, Latin1LocaleTypesLatin1) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    launcher_test::ScratchDirectory scratch;
    const std::string name = "fr_FR.ISO-8859-1";
    if (run_shell("localedef -i fr_FR -f ISO-8859-1 " + quoted((scratch.path / name).string())).status != 0) {
        GTEST_SKIP() << "localedef cannot make " << name;
    }
    const std::string screen = (scratch.path / "screen.txt").string();
    TmuxSession tmux("env LOCPATH=" + quoted(scratch.path.string()) + " LANG=" + name + " LC_ALL=" + name +
                     " " + quoted(SILBORA_BINARY) + " --screen " + quoted(screen));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("Word to hyphenate:")) << tmux.pane();
    tmux.send("-H 63 61 66 e9 73");  // "cafés" in Latin-1
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux.send("Escape");
    ASSERT_TRUE(tmux.wait_for("EXIT=0\nRESTORED")) << tmux.pane();
    EXPECT_NE(launcher_test::read_file(screen).find("Word to hyphenate: caf\u00e9s\n"), std::string::npos)
        << launcher_test::read_file(screen);
}

TEST(Terminal, TerminalWithoutCursorAddressingIsRefused) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux("env TERM=dumb " + quoted(SILBORA_BINARY));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for("EXIT=71\nRESTORED")) << tmux.pane();
    EXPECT_NE(tmux.pane().find("silbora: TERM=dumb cannot place the cursor"), std::string::npos)
        << tmux.pane();
    EXPECT_NE(tmux.pane().find("--keys FILE"), std::string::npos) << tmux.pane();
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
    // a byte that is no UTF-8 is shown as such, and what came with it still arrives
    tmux.send("-H e9 61");
    EXPECT_TRUE(tmux.wait_for("invalid byte 0xE9 a  ->  97 'a'")) << tmux.pane();
    tmux.send("C-d");
    ASSERT_TRUE(tmux.wait_for("EXIT=0")) << tmux.pane();
    EXPECT_NE(tmux.pane().find("0 71 Home"), std::string::npos) << tmux.pane();
}

}  // namespace
