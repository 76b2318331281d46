// Headless key feed and signals: sigaction for SIGINT, SIGTERM, SIGHUP and
// SIGQUIT (a second one of these ends the process at once) and SIGPIPE (a
// write into a closed pipe then fails with EPIPE and is reported).
#include "launcher/batch/headless_run.h"

#include <csignal>
#include <utility>

#include "launcher/files/stop_waits.h"
#include "launcher/terminal/terminal.h"
#include "vpc/machine.h"

namespace launcher {

namespace {

constexpr uint8_t extended_prefix = 0;
constexpr uint8_t escape_key = 27;
constexpr std::size_t stopping_signal_count = sizeof stopping_signals / sizeof stopping_signals[0];

// What the handler may reach: plain data only.
struct SignalState {
    volatile std::sig_atomic_t stop_signal = 0;
    struct sigaction previous[stopping_signal_count + 1] = {};
};

SignalState signal_state;

extern "C" void on_signal(int number) {
    if (signal_state.stop_signal == 0) {
        signal_state.stop_signal = number;
    }
}

void install(int number, int flags, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &previous);
}

}  // namespace

std::size_t next_key_length(const std::vector<uint8_t>& keys, std::size_t at) {
    if (at >= keys.size()) {
        return 0;
    }
    return keys[at] == extended_prefix && at + 1 < keys.size() ? 2 : 1;
}

HeadlessRun::HeadlessRun(std::vector<uint8_t> keys) : keys_(std::move(keys)) {
    signal_state.stop_signal = 0;
    for (std::size_t i = 0; i < stopping_signal_count; ++i) {
        install(stopping_signals[i], SA_RESETHAND, signal_state.previous[i]);
    }
    install(SIGPIPE, 0, signal_state.previous[stopping_signal_count]);
}

HeadlessRun::~HeadlessRun() {
    for (std::size_t i = 0; i < stopping_signal_count; ++i) {
        sigaction(stopping_signals[i], &signal_state.previous[i], nullptr);
    }
    sigaction(SIGPIPE, &signal_state.previous[stopping_signal_count], nullptr);
}

void HeadlessRun::set_keys(std::vector<uint8_t> keys) {
    keys_ = std::move(keys);
    next_ = 0;
}

int HeadlessRun::stop_signal() { return signal_state.stop_signal; }

bool HeadlessRun::wait_for_key(vpc::Machine& machine) {
    const int signal_number = signal_state.stop_signal;
    if (signal_number != 0) {
        if (escape_given_) {
            throw TerminalStopped{signal_number};  // the program did not stop at Esc
        }
        escape_given_ = true;
        machine.keyboard.queue.push_back(escape_key);
        return true;
    }
    const std::size_t length = next_key_length(keys_, next_);
    for (std::size_t i = 0; i < length; ++i) {
        machine.keyboard.queue.push_back(keys_[next_ + i]);
    }
    next_ += length;
    if (next_ >= keys_.size() && keys_.capacity() != 0) {
        // the last key is out: the room goes back now, while the module's
        // patterns still stand around it, and not after they were freed,
        // when giving it back would make the allocator sweep all of theirs
        std::vector<uint8_t>().swap(keys_);
        next_ = 0;
    }
    return length != 0;
}

}  // namespace launcher
