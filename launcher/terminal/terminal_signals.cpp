// The front end's signal handling. A handler gets nothing but the signal's
// number, so what it may reach is the one global here: plain data, written
// with write(2) and set with tcsetattr(3) and sigaction(2), all of them
// safe in a handler.
#include "launcher/terminal/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace launcher {

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t ending_signal_count = sizeof ending_signals / sizeof ending_signals[0];
// Every other signal whose default ends the process: the terminal is given
// back, then the signal takes its course. (SIGKILL cannot be caught.)
constexpr int fatal_signals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                 SIGXFSZ, SIGPWR,  SIGSYS,  SIGTRAP,   SIGIO,   SIGSTKFLT,
                                 SIGPIPE, SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL};
constexpr std::size_t fatal_signal_count = sizeof fatal_signals / sizeof fatal_signals[0];
constexpr int most_real_time_signals = 64;
constexpr std::size_t sequence_capacity = 256;

struct Sequence {
    char bytes[sequence_capacity] = {};
    std::size_t length = 0;
    void set(const std::string& text) {
        length = text.size() < sequence_capacity ? text.size() : 0;
        std::memcpy(bytes, text.data(), length);
    }
};

struct SignalState {
    volatile std::sig_atomic_t stop_signal = 0;
    volatile std::sig_atomic_t waiting = 0;  // the program waits for a key
    volatile std::sig_atomic_t resumed = 0;  // back from a suspension, not yet repainted
    int output_fd = -1;
    Sequence restore;  // output that gives the terminal back
    Sequence enter;    // output that takes it again
    termios user_modes{};
    termios program_modes{};
    bool have_user_modes = false;
    bool have_program_modes = false;
    struct sigaction previous[ending_signal_count] = {};
    struct sigaction previous_fatal[fatal_signal_count] = {};
    struct sigaction previous_real_time[most_real_time_signals] = {};
    struct sigaction previous_stop = {};
};

SignalState signal_state;

// Writes length bytes to fd, going on after interruptions; safe in a handler.
void write_bytes(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void write_raw(const Sequence& sequence) {
    write_bytes(signal_state.output_fd, sequence.bytes, sequence.length);
}

void give_terminal_back() {
    write_raw(signal_state.restore);
    if (signal_state.have_user_modes) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &signal_state.user_modes);
    }
}

extern "C" void on_ending_signal(int number) {
    signal_state.stop_signal = number;
    if (signal_state.waiting == 0) {
        // not at a point where the run can end in order: end it here
        const int saved_errno = errno;
        give_terminal_back();
        errno = saved_errno;
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

extern "C" void on_fatal_signal(int number) {
    give_terminal_back();
    // delivered again as the handler returns (a fault: as its instruction
    // runs again), now to the default action
    std::signal(number, SIG_DFL);
    std::raise(number);
}

int real_time_count() {
    const int count = SIGRTMAX - SIGRTMIN + 1;
    return count < most_real_time_signals ? count : most_real_time_signals;
}

extern "C" void on_stop_signal(int /*number*/) {
    const int saved_errno = errno;
    suspend();
    errno = saved_errno;
}

void install_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

void take_signals(int output_fd, const std::string& restore, const std::string& enter) {
    signal_state.output_fd = output_fd;
    signal_state.restore.set(restore);
    signal_state.enter.set(enter);
    signal_state.stop_signal = 0;
    signal_state.resumed = 0;
    signal_state.have_user_modes = tcgetattr(STDIN_FILENO, &signal_state.user_modes) == 0;
    signal_state.have_program_modes = false;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < ending_signal_count; ++i) {
        sigaction(ending_signals[i], &action, &signal_state.previous[i]);
    }
    action.sa_handler = on_fatal_signal;
    for (std::size_t i = 0; i < fatal_signal_count; ++i) {
        sigaction(fatal_signals[i], &action, &signal_state.previous_fatal[i]);
    }
    for (int i = 0; i < real_time_count(); ++i) {
        sigaction(SIGRTMIN + i, &action, &signal_state.previous_real_time[i]);
    }
    sigaction(SIGTSTP, nullptr, &signal_state.previous_stop);
    install_stop_handler();
}

void note_sequences(const std::string& restore, const std::string& enter) {
    signal_state.restore.set(restore);
    signal_state.enter.set(enter);
}

void note_program_modes() {
    signal_state.have_program_modes = tcgetattr(STDIN_FILENO, &signal_state.program_modes) == 0;
}

void release_signals() {
    for (std::size_t i = 0; i < ending_signal_count; ++i) {
        sigaction(ending_signals[i], &signal_state.previous[i], nullptr);
    }
    for (std::size_t i = 0; i < fatal_signal_count; ++i) {
        sigaction(fatal_signals[i], &signal_state.previous_fatal[i], nullptr);
    }
    for (int i = 0; i < real_time_count(); ++i) {
        sigaction(SIGRTMIN + i, &signal_state.previous_real_time[i], nullptr);
    }
    sigaction(SIGTSTP, &signal_state.previous_stop, nullptr);
    signal_state.restore.length = 0;
    signal_state.enter.length = 0;
}

int stop_signal() { return signal_state.stop_signal; }

void set_waiting(bool waiting) { signal_state.waiting = waiting ? 1 : 0; }

void suspend() {
    give_terminal_back();
    // stop as the default action would, with SIGTSTP let through for it
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &stop, &before);
    std::raise(SIGTSTP);
    // continued (or never stopped: an orphaned process group ignores it)
    sigprocmask(SIG_SETMASK, &before, nullptr);
    install_stop_handler();
    // the shell may have changed the modes meanwhile: those are the user's now
    signal_state.have_user_modes = tcgetattr(STDIN_FILENO, &signal_state.user_modes) == 0;
    if (signal_state.have_program_modes) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &signal_state.program_modes);
    }
    write_raw(signal_state.enter);
    signal_state.resumed = 1;
}

bool take_resumed() {
    if (signal_state.resumed == 0) {
        return false;
    }
    signal_state.resumed = 0;
    return true;
}

void write_all(int fd, const std::string& data) { write_bytes(fd, data.data(), data.size()); }

}  // namespace launcher
