// The whole program through the built launcher: headless runs with key
// files, checked against expected screens (data/*.screen: 25 rows and the
// cursor line), exit codes and the trace; and one interactive run under
// tmux. A screen that differs is kept for the update-fixtures target
// (support/fixture_support.h).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_support.h"

namespace {

namespace fs = std::filesystem;

constexpr char key_enter = 13;
constexpr char key_escape = 27;
constexpr char key_ctrl_c = 3;
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_no_resident = 255;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// A scratch directory of the test's own, removed at the end.
struct Scratch {
    fs::path dir;
    Scratch() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(testing::TempDir()) / ("silbora-e2e-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// A file of the shipped drive, found without regard to case as DOS would.
fs::path shipped(const std::string& relative) {
    fs::path at = fs::path(SILBORA_DATA) / "drive";
    std::istringstream parts(relative);
    for (std::string part; std::getline(parts, part, '/');) {
        fs::path found;
        if (fs::is_directory(at)) {
            for (const auto& entry : fs::directory_iterator(at)) {
                std::string a = entry.path().filename().string();
                std::string b = part;
                std::transform(a.begin(), a.end(), a.begin(), ::tolower);
                std::transform(b.begin(), b.end(), b.begin(), ::tolower);
                if (a == b) {
                    found = entry.path();
                }
            }
        }
        if (found.empty()) {
            return {};
        }
        at = found;
    }
    return at;
}

// A drive of the test's own: the shipped module, and the shipped message
// file in message_dir ("" for the root, "-" for no message file).
fs::path make_drive(const Scratch& scratch, const std::string& message_dir) {
    fs::path drive = scratch.dir / "drive";
    fs::create_directories(drive / "QUILMAR");
    fs::copy_file(shipped("QUILMAR/USDICT.DH1"), drive / "QUILMAR" / "USDICT.DH1");
    if (message_dir != "-") {
        fs::create_directories(drive / message_dir);
        fs::copy_file(shipped("silbora.msg"), drive / message_dir / "SILBORA.MSG");
    }
    return drive;
}

struct Result {
    int status = -1;
    std::string screen;
    std::string trace;
};

Result run_headless(const Scratch& scratch, const std::string& keys,
                    const std::vector<std::string>& options) {
    const fs::path key_file = scratch.dir / "keys";
    const fs::path screen_file = scratch.dir / "screen";
    const fs::path trace_file = scratch.dir / "trace";
    write_file(key_file, keys);
    // appended piece by piece: GCC 12 warns falsely on "literal" + string
    std::string command = quoted(SILBORA_BINARY);
    const auto append = [&command](const std::string& flag, const std::string& value) {
        command.append(flag).append(quoted(value));
    };
    for (const std::string& option : options) {
        append(" ", option);
    }
    append(" --keys ", key_file.string());
    append(" --screen ", screen_file.string());
    append(" --trace ", trace_file.string());
    append(" </dev/null >/dev/null 2>", (scratch.dir / "stderr").string());
    Result r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.screen = read_file(screen_file);
    r.trace = read_file(trace_file);
    return r;
}

// Compares a run's output with the fixture data/<file>.
void expect_fixture(const std::string& file, const std::string& actual) {
    fixture::expect_matches(fs::path(SILBORA_TEST_DATA) / file, actual);
}

void expect_screen(const std::string& name, const std::string& screen) {
    expect_fixture(name + ".screen", screen);
}

std::string enter(const std::string& word) { return word + key_enter; }

// The resident's parameters at the end of the run, as the trace gives them.
std::string last_holdings(const std::string& trace) {
    const std::string tag = "resident holds ";
    const auto at = trace.rfind(tag);
    if (at == std::string::npos) {
        return {};
    }
    return trace.substr(at, trace.find('\n', at) - at);
}

// The check never renews a fixture itself, whatever the environment says
// (a switch read from it once made every check rewrite its file and pass).
TEST(EndToEnd, AFixtureThatDiffersFailsInAnyEnvironment) {
    const fs::path file = fs::path(SILBORA_TEST_DATA) / "session.screen";
    const std::string before = fixture::contents(file);
    ASSERT_FALSE(before.empty());
    setenv("SILBORA_UPDATE_SCREENS", "1", 1);
    setenv("UPDATE", "1", 1);
    EXPECT_NONFATAL_FAILURE(expect_fixture("session.screen", "not the screen"), "differs from");
    unsetenv("SILBORA_UPDATE_SCREENS");
    unsetenv("UPDATE");
    const std::string after = fixture::contents(file);
    if (after != before) {
        std::ofstream(file, std::ios::binary) << before;
    }
    EXPECT_EQ(after, before) << "the check rewrote its fixture";
    std::error_code ec;
    fs::remove(fixture::actual_path(file), ec);  // not a difference to take
}

TEST(EndToEnd, SessionWithSeveralWords) {
    Scratch scratch;
    // points near both ends become "~" with the stand-in's limits 2 and 3;
    // one word exactly at the minimum length of 5
    const Result r = run_headless(scratch,
                                  enter("hyphenation") + enter("table") + enter("Example") +
                                      enter("computer") + std::string(1, key_escape),
                                  {});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("session", r.screen);
    // every word went to the module, the five-letter one too
    for (const char* call : {"module 0 word_length=11 ax=1", "module 0 word_length=5 ax=1",
                             "module 0 word_length=7 ax=1", "module 0 word_length=8 ax=1"}) {
        EXPECT_NE(r.trace.find(call), std::string::npos) << call;
    }
    EXPECT_EQ(last_holdings(r.trace),
              "resident holds min_word_length=5 min_before_hyphen=2 min_after_hyphen=3");
}

TEST(EndToEnd, StartAndShutdownInOrder) {
    Scratch scratch;
    // message file; resident read, working limits handed over, table; the
    // module loaded and started; the word; the resident's own limits back,
    // the module finished; exit
    const Result r = run_headless(scratch, enter("academic") + key_escape, {});
    EXPECT_EQ(r.status, exit_ok);
    // where DOS puts the module is the memory layout's business, not the order's
    std::string trace = r.trace;
    const std::string at_segment = " at segment ";
    if (const auto at = trace.find(at_segment); at != std::string::npos) {
        const auto end = trace.find('\n', at);
        trace.replace(at + at_segment.size(), end - at - at_segment.size(), "N");
    }
    expect_fixture("one_word.trace", trace);
}

TEST(EndToEnd, WordsTheLoopOrTheModuleRefuse) {
    Scratch scratch;
    // shorter than min_word_length 5, then a word whose marked form would
    // not fit the result buffer
    Result r = run_headless(scratch, enter("cat") + std::string(1, key_escape), {});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("too_short", r.screen);
    r = run_headless(scratch,
                     enter("pneumonoultramicroscopicsilicovolcanoconiosis") + std::string(1, key_escape), {});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("no_result", r.screen);
}

TEST(EndToEnd, EmptyWordWithMinimumZeroAndNoLimits) {
    Scratch scratch;
    Result r =
        run_headless(scratch, std::string(1, key_enter) + key_escape, {"--resident", "min_word_length=0"});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("empty_word", r.screen);
    // B = 0 and A = 0: every point the module finds is shown as "-"
    r = run_headless(scratch, enter("computer") + key_escape,
                     {"--resident", "min_before_hyphen=0", "--resident", "min_after_hyphen=0"});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("no_limits", r.screen);
    EXPECT_EQ(last_holdings(r.trace),
              "resident holds min_word_length=5 min_before_hyphen=0 min_after_hyphen=0");
}

TEST(EndToEnd, EscWithPartOfAWordAndCtrlCWhileTyping) {
    Scratch scratch;
    // the Ctrl-C is ignored, the edit goes on; the half-typed word after it
    // is dropped by Esc
    const Result r =
        run_headless(scratch, std::string("hyph") + key_ctrl_c + enter("enation") + "exam" + key_escape, {});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("break_and_esc", r.screen);
    EXPECT_NE(r.trace.find("\nbreak\n"), std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find("\nexit 0\n"), std::string::npos) << r.trace;
    // one word reached the module: the confirmed one, not the dropped part
    EXPECT_NE(r.trace.find("module 0 word_length=11 "), std::string::npos) << r.trace;
    EXPECT_EQ(r.trace.find("module 0 word_length=4 "), std::string::npos) << r.trace;
}

TEST(EndToEnd, FatalStarts) {
    Scratch scratch;
    Result r = run_headless(scratch, "", {"--drive", make_drive(scratch, "-").string()});
    EXPECT_EQ(r.status, exit_failure);
    expect_screen("no_message_file", r.screen);

    r = run_headless(scratch, "", {"--no-resident"});
    EXPECT_EQ(r.status, exit_no_resident);
    expect_screen("no_resident", r.screen);

    r = run_headless(scratch, "", {"--resident", "status=-1"});
    EXPECT_EQ(r.status, exit_failure);
    expect_screen("status_minus_1", r.screen);
}

TEST(EndToEnd, MessageFileInAnMsgDirectory) {
    Scratch scratch;
    const std::string drive = make_drive(scratch, "MSGS").string();
    Result r =
        run_headless(scratch, enter("example") + key_escape,
                     {"--drive", drive, "--set", "PATH=C:\\NOWHERE", "--set", "MSG=C:\\OTHER;C:\\MSGS"});
    EXPECT_EQ(r.status, exit_ok);
    expect_screen("msg_directory", r.screen);
    // without MSG the file is not found
    r = run_headless(scratch, "", {"--drive", drive});
    EXPECT_EQ(r.status, exit_failure);
}

// tmux: the interactive mode in a real terminal, a word typed with editing
// keys, the screen captured.
bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string tmux(const std::string& socket, const std::string& arguments) {
    const std::string command = "tmux -f /dev/null -L " + socket + " " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

// Waits until the pane shows text, or gives up after seconds.
std::string wait_for(const std::string& socket, const std::string& text, int seconds) {
    std::string pane;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        pane = tmux(socket, "capture-pane -p -t silbora");
        if (pane.find(text) != std::string::npos) {
            return pane;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return pane;
}

TEST(EndToEnd, InteractiveUnderTmux) {
    if (!have_tmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Scratch scratch;
    const std::string socket = "silbora-e2e-" + std::to_string(getpid());
    const fs::path status_file = scratch.dir / "status";
    const std::string program = quoted(SILBORA_BINARY) + "; echo $? > " + quoted(status_file.string());
    tmux(socket, "new-session -d -s silbora -x 80 -y 25 " + quoted("sh -c " + quoted(program)));
    struct Cleanup {
        std::string socket;
        ~Cleanup() { tmux(socket, "kill-server"); }
    } cleanup{socket};

    // what the same word shows headless: rows 10 (the prompt) and 12
    const Result headless = run_headless(scratch, enter("hyphenation") + key_escape, {});
    std::vector<std::string> expected;
    std::istringstream headless_rows(headless.screen);
    for (std::string line; std::getline(headless_rows, line);) {
        expected.push_back(line);
    }
    ASSERT_GT(expected.size(), 12u) << headless.screen;
    const std::string prompt = expected[10].substr(expected[10].find_first_not_of(' '));
    std::string pane = wait_for(socket, prompt, 10);
    ASSERT_NE(pane.find(prompt), std::string::npos) << pane;

    // "hyphenatoinx", Backspace, three times Left, "io" over "oi", Enter
    tmux(socket, "send-keys -t silbora -l hyphenatoinx");
    tmux(socket, "send-keys -t silbora BSpace Left Left Left");
    tmux(socket, "send-keys -t silbora -l io");
    tmux(socket, "send-keys -t silbora Enter");
    pane = wait_for(socket, "hyphenation     ", 10);
    std::istringstream lines(pane);
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        shown.push_back(line);
    }
    ASSERT_GT(shown.size(), 12u) << pane;
    EXPECT_EQ(shown[12], expected[12]) << pane;

    tmux(socket, "send-keys -t silbora Escape");
    for (int i = 0; i < 50 && !fs::exists(status_file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(read_file(status_file), "0\n");
}

}  // namespace
