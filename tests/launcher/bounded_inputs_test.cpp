// The launcher's inputs and outputs against what could hold a run up or
// make it grow: the drive's exception file and the pattern file behind
// links (also while they change), FIFOs and devices named as inputs, a signal while a read or a
// write waits, and one endless word.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::read_file;
using launcher_test::run_shell;
using launcher_test::ScratchDirectory;
using launcher_test::write_file;

const std::string silbora = quoted(SILBORA_BINARY);

// What the bundled patterns give "outside", and what either exception file
// gives it.
constexpr const char* by_patterns = "outside\tout-side";
constexpr const char* by_inside_file = "outside\touts-i~de";
constexpr const char* by_outside_file = "outside\to~u-tside";

// A drive whose C:\QUILMAR is a link to the root, and whose USDICT.EXC (so
// C:\QUILMAR\USDICT.EXC) is a link to ../X/e.exc: inside the drive for the
// walk, which went down into QUILMAR, and outside for the kernel, which
// follows QUILMAR back to the root first.
struct LinkedDrive {
    ScratchDirectory scratch;
    fs::path drive = scratch.path / "drive";
    fs::path outside = scratch.path / "X" / "e.exc";
    LinkedDrive() {
        fs::create_directories(drive / "REAL");
        fs::create_directories(drive / "X");
        fs::create_directories(scratch.path / "X");
        launcher_test::copy_bundled_messages(drive);
        fs::copy(fs::path(SILBORA_DATA) / "drive" / "QUILMAR" / "USDICT.DH1", drive / "REAL" / "USDICT.DH1");
        fs::create_symlink("REAL/USDICT.DH1", drive / "USDICT.DH1");
        fs::create_directory_symlink(".", drive / "QUILMAR");
        write_file(drive / "X" / "e.exc", "outs-i-de\n");
        write_file(outside, "o-u-tside\n");
        fs::create_symlink("../X/e.exc", drive / "USDICT.EXC");
    }
    std::string run(const std::string& word = "outside") const {
        return run_shell(silbora + " --drive " + quoted(drive.string()) + " -- " + word).out;
    }
};

TEST(BoundedInputs, TheDrivesExceptionFileIsReadThroughTheWalk) {
    LinkedDrive d;
    EXPECT_EQ(d.run(), std::string(by_inside_file) + "\n");

    // the link flipped between the file inside and one outside, over many
    // runs: each run reads the inside file or refuses the link, never more
    const fs::path link = d.drive / "USDICT.EXC";
    const fs::path next = d.drive / "USDICT.NEW";
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        for (bool out = false; !done; out = !out) {
            std::error_code ignored;
            fs::remove(next, ignored);
            fs::create_symlink(out ? d.outside.string() : std::string("../X/e.exc"), next, ignored);
            fs::rename(next, link, ignored);
        }
    });
    int inside = 0;
    int refused = 0;
    int escaped = 0;
    for (int i = 0; i < 150; ++i) {
        const std::string line = d.run();
        inside += line == std::string(by_inside_file) + "\n" ? 1 : 0;
        refused += line == std::string(by_patterns) + "\n" ? 1 : 0;
        escaped += line == std::string(by_outside_file) + "\n" ? 1 : 0;
    }
    done = true;
    flipper.join();
    EXPECT_EQ(escaped, 0);
    EXPECT_EQ(inside + refused, 150);
    EXPECT_GT(inside, 0);

    // the folder link flipped: C:\QUILMAR the root, then a folder outside
    fs::remove(link);
    fs::create_symlink("../X/e.exc", link);
    fs::create_directories(d.scratch.path / "OUT");
    fs::copy(d.drive / "REAL" / "USDICT.DH1", d.scratch.path / "OUT" / "USDICT.DH1");
    write_file(d.scratch.path / "OUT" / "USDICT.EXC", "o-u-tside\n");
    const fs::path folder = d.drive / "QUILMAR";
    const fs::path next_folder = d.drive / "QUILMAR.NEW";
    done = false;
    std::thread folder_flipper([&] {
        for (bool out = false; !done; out = !out) {
            std::error_code ignored;
            fs::remove(next_folder, ignored);
            fs::create_directory_symlink(out ? (d.scratch.path / "OUT").string() : std::string("."),
                                         next_folder, ignored);
            fs::rename(next_folder, folder, ignored);
        }
    });
    escaped = 0;
    for (int i = 0; i < 150; ++i) {
        escaped += d.run() == std::string(by_outside_file) + "\n" ? 1 : 0;
    }
    done = true;
    folder_flipper.join();
    EXPECT_EQ(escaped, 0);
}

// --patterns names a link flipped between two pattern files: every run
// takes the dictionary's name, its limits and its points from one of them,
// the file it opened once, never a part from each.
TEST(BoundedInputs, ThePatternFileIsReadOnceWhileItsLinkChanges) {
    ScratchDirectory scratch;
    write_file(scratch.path / "a.dic", "ISO8859-1\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1b1\n");
    write_file(scratch.path / "b.dic", "ISO8859-1\nLEFTHYPHENMIN 3\nRIGHTHYPHENMIN 3\n1c1\n");
    write_file(scratch.path / "keys", "abcabc\r\x1b");
    const fs::path link = scratch.path / "patterns.dic";
    const fs::path next = scratch.path / "next.dic";
    fs::create_symlink("a.dic", link);
    const std::string run = silbora + " --patterns " + quoted(link.string()) + " --keys " +
                            quoted((scratch.path / "keys").string()) + " --screen -";
    const auto holds = [](const std::string& screen, const char* name, const char* limit, const char* shown) {
        return screen.find(std::string("Hyphenation dictionary (") + name + ")") != std::string::npos &&
               screen.find(std::string("Letters before a hyphen: ") + limit) != std::string::npos &&
               screen.find(std::string("abcabc     ") + shown + "\n") != std::string::npos;
    };
    const auto one_file = [&](const launcher_test::Outcome& o) {
        return o.status == 0 && (holds(o.out, "a", "1", "a-b-ca-b-c") || holds(o.out, "b", "3", "ab~c-ab~c"));
    };
    ASSERT_TRUE(holds(run_shell(run).out, "a", "1", "a-b-ca-b-c"));
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        for (bool b = true; !done; b = !b) {
            std::error_code ignored;
            fs::remove(next, ignored);
            fs::create_symlink(b ? "b.dic" : "a.dic", next, ignored);
            fs::rename(next, link, ignored);
        }
    });
    int mixed = 0;
    for (int i = 0; i < 80; ++i) {
        mixed += one_file(run_shell(run)) ? 0 : 1;
    }
    done = true;
    flipper.join();
    EXPECT_EQ(mixed, 0);
}

// Inputs that are no file, or one without end: refused at once with 66 and
// why, never waited for or read on and on.
TEST(BoundedInputs, InputsThatAreNoFileOrTooLargeAreRefused) {
    LinkedDrive d;
    const std::string fifo = (d.scratch.path / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (d.scratch.path / "large").string();
    write_file(large, "");
    ASSERT_EQ(truncate(large.c_str(), (off_t{64} << 20) + 1), 0);
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"--exceptions " + fifo + " -- word", "not a regular file"},
        {"--exceptions /dev/zero -- word", "not a regular file"},
        {"--exceptions /etc -- word", "Is a directory"},
        {"--exceptions /proc/self/mem -- word", "--exceptions /proc/self/mem"},
        {"--exceptions " + large + " -- word", "larger than 64 MiB"},
        {"--keys /dev/zero", "not a regular file, a pipe or a terminal"},
        {"--keys " + large, "larger than 64 MiB"},
        {"--words /dev/zero", "not a regular file, a pipe or a terminal"},
        {"--words /etc", "Is a directory"},
    };
    for (const Case& c : cases) {
        const auto o = run_shell("timeout 20 " + silbora + " " + c.arguments + " </dev/null");
        EXPECT_EQ(o.status, 66) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.arguments << "\n" << o.err;
    }
    // the drive's exception file as a FIFO
    fs::remove(d.drive / "USDICT.EXC");
    ASSERT_EQ(mkfifo((d.drive / "USDICT.EXC").c_str(), 0600), 0);
    const auto o = run_shell("timeout 20 " + silbora + " --drive " + quoted(d.drive.string()) + " -- word");
    EXPECT_EQ(o.status, 66) << o.err;
    EXPECT_NE(o.err.find("C:\\QUILMAR\\USDICT.EXC: cannot be opened: it is not a regular file"),
              std::string::npos)
        << o.err;
}

pid_t start(const std::vector<std::string>& arguments, const std::string& output = "/dev/null") {
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(output.c_str(), O_WRONLY);
        dup2(out, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Waits until the pipe read on fd holds at least bytes, for at most 20 s.
bool until_full(int fd, int bytes) {
    for (int i = 0; i < 2000; ++i) {
        int held = 0;
        if (ioctl(fd, FIONREAD, &held) == 0 && held >= bytes) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The raw status of child, or -1 when it has not ended within 20 s (then
// it is killed).
int ended(pid_t child) {
    int raw = 0;
    for (int i = 0; i < 2000; ++i) {
        if (waitpid(child, &raw, WNOHANG) == child) {
            return raw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
    return -1;
}

// A run that waits on a write nobody reads, or on keys that do not come:
// the first signal ends it, with the program's stop path, the screen and
// the trace written, and by that signal.
TEST(BoundedInputs, TheFirstSignalEndsARunThatWaits) {
    ScratchDirectory scratch;
    const fs::path words = scratch.path / "words";
    std::string list;
    for (int i = 0; i < 20000; ++i) {
        list += "hyphenation\n";
    }
    write_file(words, list);
    const std::string fifo = (scratch.path / "fifo").string();
    const std::string screen = (scratch.path / "screen").string();
    const std::string trace = (scratch.path / "trace").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    enum class Waits { results, trace, keys };
    struct Case {
        Waits waits;
        int signal_number;
    };
    for (const Case c : {Case{Waits::results, SIGTERM}, Case{Waits::trace, SIGINT},
                         Case{Waits::keys, SIGTERM}, Case{Waits::keys, SIGQUIT}}) {
        SCOPED_TRACE(static_cast<int>(c.waits));
        fs::remove(screen);
        fs::remove(trace);
        pid_t child = -1;
        int reader = -1;
        int keys_writer = -1;
        if (c.waits == Waits::keys) {
            child = start({SILBORA_BINARY, "--keys", fifo, "--screen", screen, "--trace", trace});
            keys_writer = open(fifo.c_str(), O_WRONLY);  // once silbora has it open
            ASSERT_GE(keys_writer, 0);
        } else {
            reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            const bool results = c.waits == Waits::results;
            child = start({SILBORA_BINARY, "--words", words.string(), "--screen", screen, "--trace",
                           results ? trace : fifo},
                          results ? fifo : "/dev/null");
            if (!until_full(reader, 16384)) {
                kill(child, SIGKILL);
                ADD_FAILURE() << "nothing written";
            }
        }
        kill(child, c.signal_number);
        const int raw = ended(child);
        if (keys_writer >= 0) {
            close(keys_writer);
        } else {
            close(reader);
        }
        ASSERT_NE(raw, -1) << "still waiting after the signal";
        ASSERT_TRUE(WIFSIGNALED(raw));
        EXPECT_EQ(WTERMSIG(raw), c.signal_number);
        EXPECT_EQ(launcher_test::row(read_file(screen), 25).rfind("cursor ", 0), 0u);
        if (c.waits != Waits::trace) {
            const std::string events = read_file(trace);
            EXPECT_NE(events.find("signal " + std::to_string(c.signal_number) + "\nresident holds "),
                      std::string::npos)
                << events.substr(events.size() > 300 ? events.size() - 300 : 0);
        }
    }
}

// The most memory that "sh -c command" and what it waited for took (KiB).
long peak_kib(const std::string& command) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int ignored = std::system(command.c_str());
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const std::string text = std::to_string(usage.ru_maxrss) + " " + std::to_string(ignored);
        (void)!write(pipe_fds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipe_fds[1]);
    char text[64] = {};
    (void)!read(pipe_fds[0], text, sizeof text - 1);
    close(pipe_fds[0]);
    waitpid(child, nullptr, 0);
    return std::atol(text);
}

// A word without end, in one piece: cut as it is read, so memory is as for
// a short word, and its line is bounded too.
TEST(BoundedInputs, AnEndlessWordIsCutAsItIsRead) {
    ScratchDirectory scratch;
    const std::string out = (scratch.path / "out").string();
    const long short_word = peak_kib("echo aaaa | " + silbora + " --words - >/dev/null 2>&1");
    const long endless = peak_kib("head -c 30000000 /dev/zero | tr '\\0' a | " + silbora + " --words - >" +
                                  quoted(out) + " 2>/dev/null");
    ASSERT_GT(short_word, 0);
    EXPECT_LT(endless, 2 * short_word) << short_word << " KiB for a short word";
    const std::string line = read_file(out);
    EXPECT_EQ(line.rfind(std::string(4000, 'a'), 0), 0u);
    EXPECT_LT(line.size(), 20000u);
    EXPECT_NE(line.find("\tchanged on input: cut"), std::string::npos) << line.substr(line.size() - 100);
}

}  // namespace
