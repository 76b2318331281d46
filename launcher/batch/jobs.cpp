// The workers of a batch run (see jobs.h): fork(2) after start-up, two
// pipes a worker, and one ppoll(2) loop in the coordinating process over the
// word list, the blocks on their way out and the results on their way back,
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

// The list text a block holds at most: enough words that a block's two
// pipe trips and its writes are small beside them (about 400 words), few
// enough that every worker soon has some and that the last blocks end
// together.
constexpr std::size_t block_bytes = 1 << 12;
// A worker is given more while less than queued_bytes is on its way to it
// unanswered, and while less than held_bytes of its blocks wait to be
// written: that bounds the memory of its results that wait for an earlier
// block of another (about 2.4 bytes of results a byte of words). On a busy
// machine a job or this process may wait some milliseconds for a core;
// queues this deep keep the others working meanwhile (at a load of 40 on
// 15 cores, 8 jobs took 1.28 times as long with 2 and 6 blocks).
constexpr std::size_t queued_bytes = 8 * block_bytes;
constexpr std::size_t held_bytes = 16 * block_bytes;
constexpr std::size_t length_bytes = 4;
constexpr std::size_t block_head = 1 + length_bytes;
constexpr std::size_t result_head = 1 + 2 * length_bytes;
constexpr char last_piece = 1;
constexpr std::size_t read_piece = 1 << 15;

struct Worker {
    pid_t pid = 0;     // 0: not started
    int words = -1;    // the write end of its word pipe
    int results = -1;  // the read end of its result pipe
    std::string sending;
    std::size_t sent = 0;  // of sending, in the pipe
    std::string received;
    std::size_t received_at = 0;                // taken in the words' order up to here
    std::size_t scanned_at = 0;                 // looked over on arrival up to here
    std::deque<std::size_t> unanswered_blocks;  // the sizes of its blocks on their way, first first
    std::size_t unanswered = 0;                 // their sum
    std::size_t held = 0;                       // of its blocks, those not yet written
    bool ended = false;                         // its result pipe is at its end
};

// A block on its way: its worker and its size.
struct Given {
    std::size_t worker;
    std::size_t bytes;
};

void append_length(std::string& out, std::size_t length) {
    for (std::size_t i = 0; i < length_bytes; ++i) {
        out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
}

void put_length(std::string& out, std::size_t at, std::size_t length) {
    for (std::size_t i = 0; i < length_bytes; ++i) {
        out[at + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
}

std::size_t length_at(const std::string& bytes, std::size_t at) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < length_bytes; ++i) {
        length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return length;
}

// The size of the piece of results at at when all of it is there, else 0.
std::size_t whole_piece(const std::string& bytes, std::size_t at) {
    if (bytes.size() - at < result_head) {
        return 0;
    }
    const std::size_t body = length_at(bytes, at + 1) + length_at(bytes, at + 1 + length_bytes);
    return bytes.size() - at - result_head < body ? 0 : result_head + body;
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
        for (const int fd : {to_worker[0], from_worker[1]}) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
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
    while (w.sent < w.sending.size()) {
        const ssize_t put = ::write(w.words, w.sending.data() + w.sent, w.sending.size() - w.sent);
        if (put < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        w.sent += static_cast<std::size_t>(put);
    }
    w.sending.clear();
    w.sent = 0;
    return true;
}

// piece: room for one read, kept for the whole run (growing the string by
// a read's size would clear that many bytes first, every time)
void receive_some(Worker& w, std::vector<char>& piece) {
    // what was taken goes once it is the larger part, so that the room
    // holds mostly results on their way and what waits is not moved at
    // every read
    if (w.received_at > w.received.size() / 2) {
        w.received.erase(0, w.received_at);
        w.scanned_at -= w.received_at;
        w.received_at = 0;
    }
    const ssize_t got = ::read(w.results, piece.data(), piece.size());
    if (got > 0) {
        w.received.append(piece.data(), static_cast<std::size_t>(got));
    }
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        w.ended = true;
    }
    // the blocks it has answered: it may be given more, whatever waits before them
    for (std::size_t size = whole_piece(w.received, w.scanned_at); size != 0;
         size = whole_piece(w.received, w.scanned_at)) {
        if (w.received[w.scanned_at] == last_piece && !w.unanswered_blocks.empty()) {
            w.unanswered -= w.unanswered_blocks.front();
            w.unanswered_blocks.pop_front();
        }
        w.scanned_at += size;
    }
}

// The worker for the next block: of those with room for more, a started
// one with less than a block on its way (so that a few words start no
// more processes than they need), else the one with the least on its way,
// started or not; null when none has room.
Worker* least_busy(std::vector<Worker>& workers) {
    Worker* started = nullptr;
    Worker* any = nullptr;
    for (Worker& w : workers) {
        if (w.ended || w.unanswered >= queued_bytes || w.held >= held_bytes) {
            continue;
        }
        if (w.pid != 0 && w.unanswered < block_bytes &&
            (started == nullptr || w.unanswered < started->unanswered)) {
            started = &w;
        }
        if (any == nullptr || w.unanswered < any->unanswered) {
            any = &w;
        }
    }
    return started != nullptr ? started : any;
}

}  // namespace

void append_job_block(std::string& out, JobBlock kind, std::string_view bytes) {
    out.push_back(static_cast<char>(kind));
    append_length(out, bytes.size());
    out += bytes;
}

bool take_job_block(const std::string& bytes, std::size_t& at, JobBlock& kind, std::string& block) {
    if (bytes.size() - at < block_head) {
        return false;
    }
    const std::size_t length = length_at(bytes, at + 1);
    if (bytes.size() - at - block_head < length) {
        return false;
    }
    kind = static_cast<JobBlock>(bytes[at]);
    block.assign(bytes, at + block_head, length);
    at += block_head + length;
    return true;
}

std::size_t start_job_result(std::string& out) {
    const std::size_t piece = out.size();
    out.append(result_head, '\0');
    return piece;
}

void end_job_result(std::string& out, std::size_t piece, std::string_view warning, bool block_ends) {
    out[piece] = block_ends ? last_piece : '\0';
    put_length(out, piece + 1, out.size() - piece - result_head);
    put_length(out, piece + 1 + length_bytes, warning.size());
    out += warning;
}

void append_job_result(std::string& out, std::string_view lines, std::string_view warning, bool block_ends) {
    const std::size_t piece = start_job_result(out);
    out += lines;
    end_job_result(out, piece, warning, block_ends);
}

bool take_job_result(const std::string& bytes, std::size_t& at, std::string& lines, std::string& warning,
                     bool& block_ends) {
    const std::size_t size = whole_piece(bytes, at);
    if (size == 0) {
        return false;
    }
    const std::size_t line_length = length_at(bytes, at + 1);
    block_ends = bytes[at] == last_piece;
    lines.assign(bytes, at + result_head, line_length);
    warning.assign(bytes, at + result_head + line_length, size - result_head - line_length);
    at += size;
    return true;
}

std::size_t read_job_pipe(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        int error = 0;
        if (errno != EAGAIN || wait_ready(fd, POLLIN, error) != Ready::ready) {
            return 0;
        }
    }
}

bool write_job_pipe(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
        } else if (put == 0 || errno != EAGAIN) {
            error = put == 0 ? ENOSPC : errno;
            return false;
        } else if (wait_ready(fd, POLLOUT, error) != Ready::ready) {
            return false;
        }
    }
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
    std::deque<Given> order;  // the blocks on their way, first block first
    bool words_done = false;
    bool input_ready = false;
    std::string block;
    std::string lines;
    std::string warning;
    std::vector<pollfd> fds;
    std::vector<char> piece(read_piece);
    for (;;) {
        // the results that are next in order go out
        while (!order.empty()) {
            Worker& w = workers[order.front().worker];
            bool block_ends = false;
            if (!take_job_result(w.received, w.received_at, lines, warning, block_ends)) {
                if (w.ended) {
                    failed = true;  // it will not send this block's lines
                    order.clear();
                }
                break;
            }
            words.put(lines, warning);
            if (block_ends) {
                w.held -= order.front().bytes;
                order.pop_front();
            }
        }
        if (stop_requested() || failed || words.output_lost()) {
            break;
        }
        // the words at hand go out, each block to the worker with the least on its way
        Worker* next = nullptr;
        while (!words_done && (next = least_busy(workers)) != nullptr) {
            block.clear();
            JobBlock kind = JobBlock::list_text;
            if (!words.take_list_text(block, block_bytes)) {
                if (!input_ready && !words.word_ready()) {
                    break;
                }
                input_ready = false;
                if (!words.next_word(block)) {
                    words_done = true;
                    break;
                }
                kind = JobBlock::word;
            }
            const auto own = static_cast<std::size_t>(next - workers.data());
            if (next->pid == 0) {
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
            // into the pipe at once: what is on its way to a worker fits
            // in its pipe, so sending holds a block only while it is full
            append_job_block(next->sending, kind, block);
            if (!send_some(*next)) {
                next->sending.clear();
                next->sent = 0;
            }
            const std::size_t size = block_head + block.size();
            next->unanswered_blocks.push_back(size);
            next->unanswered += size;
            next->held += size;
            order.push_back(Given{own, size});
        }
        if (failed) {
            break;
        }
        for (Worker& w : workers) {
            if (w.pid != 0 && !send_some(w)) {
                w.sending.clear();
                w.sent = 0;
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
        const bool wants_input =
            !words_done && words.input_descriptor() >= 0 && least_busy(workers) != nullptr;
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
        wait_any(fds.data(), fds.size());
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
