// The interactive byte counts: forkpty, one key at a time, poll until quiet.
#include "terminal_bytes.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace bench {

namespace {

constexpr char key_enter = 13;
constexpr char key_escape = 27;
constexpr char key_backspace = 127;  // what a terminal's Backspace key sends
constexpr int settle_ms = 1500;      // first screen: wait this long for quiet
constexpr int quiet_ms = 150;        // after a key
constexpr int exit_wait_ms = 3000;
constexpr int typed_characters = 20;
constexpr int backspaces = 5;
constexpr const char* entered_words[] = {"hyphenation", "computer", "ab", "bcdfghjklmnp", "representation"};

// Reads what the pseudo-terminal gives until it has been quiet for quiet
// milliseconds; returns the byte count (-1 at end of file with nothing read).
long drain(int fd, int quiet) {
    long total = 0;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet) <= 0) {
            return total;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return total == 0 ? -1 : total;
        }
        total += n;
    }
}

// Types one key and counts what comes back; -1 when the program is gone.
long key(int fd, char c) {
    if (write(fd, &c, 1) != 1) {
        return -1;
    }
    return drain(fd, quiet_ms);
}

}  // namespace

TerminalBytes measure_terminal_bytes(const std::string& binary, const char* term, unsigned short rows,
                                     unsigned short columns) {
    TerminalBytes result;
    int master = -1;
    winsize size{rows, columns, 0, 0};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        return result;
    }
    if (pid == 0) {
        setenv("TERM", term, 1);
        unsetenv("NO_COLOR");
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    result.first_screen = drain(master, settle_ms);
    long sum = 0;
    for (int i = 0; i < typed_characters; ++i) {
        const long n = key(master, static_cast<char>('a' + i % 26));
        if (n < 0) {
            break;
        }
        sum += n;
        result.most_for_character = std::max(result.most_for_character, n);
    }
    result.per_character = static_cast<double>(sum) / typed_characters;
    sum = 0;
    for (int i = 0; i < backspaces; ++i) {
        sum += std::max(0L, key(master, key_backspace));
    }
    result.per_backspace = static_cast<double>(sum) / backspaces;
    // Enter on what is left of those letters, then on each word typed
    sum = std::max(0L, key(master, key_enter));
    for (const char* word : entered_words) {
        for (const char* c = word; *c != '\0'; ++c) {
            key(master, *c);
        }
        sum += std::max(0L, key(master, key_enter));
    }
    result.per_enter = static_cast<double>(sum) / static_cast<double>(std::size(entered_words) + 1);
    const char esc = key_escape;
    if (write(master, &esc, 1) == 1) {
        drain(master, exit_wait_ms);
    }
    int status = 0;
    for (int tries = 0; tries < 50 && waitpid(pid, &status, WNOHANG) == 0; ++tries) {
        usleep(100 * 1000);
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    close(master);
    result.ran = true;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace bench
