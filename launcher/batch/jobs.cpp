// The workers of a batch run (see jobs.h): fork(2) after start-up, two
// pipes a worker, and one ppoll(2) loop in the coordinating process over the
// word list, the words on their way out and the results on their way back,
// with the stopping signals let through only inside the wait.
#include "launcher/batch/jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "launcher/batch/headless_run.h"
#include "launcher/files/stop_waits.h"
#include "launcher/shared/complain.h"

namespace launcher {

namespace {

// Words a worker takes in a row: enough that a pipe's round trip is small
// beside them, few enough that every worker soon has some.
constexpr std::size_t block_words = 64;
// Words on their way, as blocks a worker: bounds the memory of the results
// that wait for an earlier word.
constexpr std::size_t blocks_in_flight = 16;
constexpr std::size_t length_bytes = 4;
constexpr std::size_t read_piece = 1 << 16;

struct Worker {
    pid_t pid = 0;     // 0: not started
    int words = -1;    // the write end of its word pipe
    int results = -1;  // the read end of its result pipe
    std::string sending;
    std::string received;
    std::size_t received_at = 0;
    bool ended = false;  // its result pipe is at its end
};

void append_length(std::string& out, std::size_t length) {
    for (std::size_t i = 0; i < length_bytes; ++i) {
        out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
}

std::size_t length_at(const std::string& bytes, std::size_t at) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < length_bytes; ++i) {
        length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return length;
}

void close_descriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// In the new worker: only its own two pipe ends stay open.
void keep_only(std::vector<Worker>& workers, std::size_t own, int words_in, int results_out,
               JobWords& words) {
    for (std::size_t i = 0; i < workers.size(); ++i) {
        if (i != own) {
            close_descriptor(workers[i].words);
            close_descriptor(workers[i].results);
        }
    }
    words.become_worker(words_in, results_out);
}

// Starts worker own; false when the pipes or the fork failed. In the new
// process it returns true with is_worker set.
bool start(std::vector<Worker>& workers, std::size_t own, JobWords& words, bool& is_worker) {
    int to_worker[2];
    int from_worker[2];
    if (::pipe2(to_worker, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(from_worker, O_CLOEXEC) != 0) {
        ::close(to_worker[0]);
        ::close(to_worker[1]);
        return false;
    }
    words.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (const int fd : {to_worker[0], to_worker[1], from_worker[0], from_worker[1]}) {
            ::close(fd);
        }
        return false;
    }
    if (pid == 0) {
        ::close(to_worker[1]);
        ::close(from_worker[0]);
        keep_only(workers, own, to_worker[0], from_worker[1], words);
        is_worker = true;
        return true;
    }
    ::close(to_worker[0]);
    ::close(from_worker[1]);
    Worker& w = workers[own];
    w.pid = pid;
    w.words = to_worker[1];
    w.results = from_worker[0];
    ::fcntl(w.words, F_SETFL, ::fcntl(w.words, F_GETFL) | O_NONBLOCK);
    return true;
}

// Writes what the pipe takes now; false when the worker is gone.
bool send_some(Worker& w) {
    while (!w.sending.empty()) {
        const ssize_t put = ::write(w.words, w.sending.data(), w.sending.size());
        if (put < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        w.sending.erase(0, static_cast<std::size_t>(put));
    }
    return true;
}

// piece: room for one read, kept for the whole run (growing the string by
// a read's size would clear that many bytes first, every time)
void receive_some(Worker& w, std::vector<char>& piece) {
    // what was taken goes, so that the room holds only results on their way
    w.received.erase(0, w.received_at);
    w.received_at = 0;
    const ssize_t got = ::read(w.results, piece.data(), piece.size());
    if (got > 0) {
        w.received.append(piece.data(), static_cast<std::size_t>(got));
    }
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        w.ended = true;
    }
}

// Waits for one of fds or a stopping signal.
void wait_for(std::vector<pollfd>& fds) {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int number : stopping_signals) {
        sigaddset(&stopping, number);
    }
    sigset_t before;
    sigprocmask(SIG_BLOCK, &stopping, &before);
    if (!stop_requested()) {
        ::ppoll(fds.data(), fds.size(), nullptr, &before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void append_framed_word(std::string& out, const std::string& word) {
    append_length(out, word.size());
    out += word;
}

void append_framed_result(std::string& out, const std::string& line, const std::string& warning) {
    append_length(out, line.size());
    append_length(out, warning.size());
    out += line;
    out += warning;
}

bool take_framed_word(const std::string& bytes, std::size_t& at, std::string& word) {
    if (bytes.size() - at < length_bytes) {
        return false;
    }
    const std::size_t length = length_at(bytes, at);
    if (bytes.size() - at - length_bytes < length) {
        return false;
    }
    word.assign(bytes, at + length_bytes, length);
    at += length_bytes + length;
    return true;
}

bool take_framed_result(const std::string& bytes, std::size_t& at, std::string& line, std::string& warning) {
    if (bytes.size() - at < 2 * length_bytes) {
        return false;
    }
    const std::size_t line_length = length_at(bytes, at);
    const std::size_t warning_length = length_at(bytes, at + length_bytes);
    const std::size_t body = at + 2 * length_bytes;
    if (bytes.size() - body < line_length + warning_length) {
        return false;
    }
    line.assign(bytes, body, line_length);
    warning.assign(bytes, body + line_length, warning_length);
    at = body + line_length + warning_length;
    return true;
}

int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

JobRole run_jobs(int jobs, JobWords& words, bool& failed) {
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    std::deque<std::size_t> order;  // the worker of each word on its way, first word first
    const std::size_t limit = workers.size() * block_words * blocks_in_flight;
    std::size_t given = 0;
    bool words_done = false;
    bool input_ready = false;
    std::string word;
    std::string line;
    std::string warning;
    std::vector<pollfd> fds;
    std::vector<char> piece(read_piece);
    for (;;) {
        // the results that are next in order go out
        while (!order.empty()) {
            Worker& w = workers[order.front()];
            if (!take_framed_result(w.received, w.received_at, line, warning)) {
                if (w.ended) {
                    failed = true;  // it will not send this word's line
                    order.clear();
                }
                break;
            }
            words.put(line, warning);
            order.pop_front();
        }
        if (stop_requested() || failed || words.output_lost()) {
            break;
        }
        // the words at hand go out
        while (!words_done && order.size() < limit && (input_ready || words.word_ready())) {
            input_ready = false;
            if (!words.next_word(word)) {
                words_done = true;
                break;
            }
            const std::size_t own = (given / block_words) % workers.size();
            Worker& w = workers[own];
            if (w.pid == 0) {
                bool is_worker = false;
                if (!start(workers, own, words, is_worker)) {
                    const int why = errno;
                    complain(std::string("cannot start a job: ") + std::strerror(why));
                    failed = true;
                    break;
                }
                if (is_worker) {
                    return JobRole::worker;
                }
            }
            append_framed_word(w.sending, word);
            order.push_back(own);
            ++given;
        }
        if (failed) {
            break;
        }
        for (Worker& w : workers) {
            if (w.pid != 0 && !send_some(w)) {
                w.sending.clear();
            }
            if (words_done && w.sending.empty()) {
                close_descriptor(w.words);  // its end of the words
            }
        }
        if (words_done && order.empty()) {
            break;
        }
        words.flush();
        fds.clear();
        const bool wants_input = !words_done && order.size() < limit && words.input_descriptor() >= 0;
        if (wants_input) {
            fds.push_back(pollfd{words.input_descriptor(), POLLIN, 0});
        }
        for (const Worker& w : workers) {
            if (w.results >= 0 && !w.ended) {
                fds.push_back(pollfd{w.results, POLLIN, 0});
            }
            if (w.words >= 0 && !w.sending.empty()) {
                fds.push_back(pollfd{w.words, POLLOUT, 0});
            }
        }
        wait_for(fds);
        for (const pollfd& p : fds) {
            if (p.revents == 0) {
                continue;
            }
            if (wants_input && p.fd == words.input_descriptor()) {
                input_ready = true;
                continue;
            }
            for (Worker& w : workers) {
                if (p.fd == w.results) {
                    receive_some(w, piece);
                }
            }
        }
    }
    words.flush();
    // a signal: every job ends with it
    const int signal_number = HeadlessRun::stop_signal();
    const bool ending_early = signal_number != 0 || failed || words.output_lost();
    for (Worker& w : workers) {
        close_descriptor(w.words);
        if (w.pid != 0 && ending_early) {
            ::kill(w.pid, signal_number != 0 ? signal_number : SIGTERM);
        }
    }
    for (Worker& w : workers) {
        close_descriptor(w.results);
        if (w.pid != 0) {
            int ended = 0;
            while (::waitpid(w.pid, &ended, 0) < 0 && errno == EINTR) {
            }
        }
    }
    return JobRole::done;
}

}  // namespace launcher
