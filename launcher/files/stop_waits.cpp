// Waits on descriptors that a stopping signal ends (see stop_waits.h):
// ppoll(2) with the signal mask of before, sigprocmask(2) around it.
#include "launcher/files/stop_waits.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "launcher/batch/headless_run.h"
#include "launcher/terminal/terminal_signals.h"

namespace launcher {

namespace {

// The buffer grows by this much before a read(2) and is cut back to what came, so this is a step
// of growth and not a bound on the whole.
constexpr std::size_t read_piece = 65536;

// At most this much goes in one write to a descriptor that may wait: a pipe
// that poll calls writable takes it whole without waiting.
constexpr std::size_t waiting_piece = PIPE_BUF;

// Appends to bytes until read(2) gives 0. What bytes held before the call counts towards limit,
// and the test comes after a piece is appended, so on past_limit bytes can be up to 65536 bytes
// longer than limit.
template <typename Bytes>
ReadEnd read_into(int fd, Bytes& bytes, std::size_t limit, int& error) {
    const bool waits = may_wait(fd);
    for (;;) {
        if (waits) {
            const Ready ready = wait_ready(fd, POLLIN, error);
            if (ready != Ready::ready) {
                return ready == Ready::stopped ? ReadEnd::stopped : ReadEnd::failed;
            }
        }
        const std::size_t at = bytes.size();
        bytes.resize(at + read_piece);
        const ssize_t got = ::read(fd, bytes.data() + at, read_piece);
        // A failed read (-1) counts as 0 bytes, which takes back the zero-filled room. Shrinking
        // allocates nothing, so errno from the read is still there for the tests below.
        bytes.resize(at + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got == 0) {
            return ReadEnd::whole;
        }
        if (got < 0) {
            if (errno == EINTR && !stop_requested()) {
                continue;
            }
            // The descriptor is non-blocking and has nothing yet. It is waited on here even when
            // may_wait said no, since reading again at once would spin.
            if (errno == EAGAIN) {
                const Ready ready = wait_ready(fd, POLLIN, error);
                if (ready != Ready::ready) {
                    return ready == Ready::stopped ? ReadEnd::stopped : ReadEnd::failed;
                }
                continue;
            }
            error = errno;
            // EINTR gets this far only when a stop was requested; the test above sends other
            // interruptions round again.
            return errno == EINTR ? ReadEnd::stopped : ReadEnd::failed;
        }
        if (bytes.size() > limit) {
            return ReadEnd::past_limit;
        }
    }
}

// Blocks the stopping signals; before gets the mask to wait under, which
// lets them through (and to put back after).
void block_stopping(sigset_t& before) {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int number : stopping_signals) {
        sigaddset(&stopping, number);
    }
    // SIG_BLOCK adds to the mask in force, so a signal the caller had blocked before stays blocked
    // during the wait as well.
    sigprocmask(SIG_BLOCK, &stopping, &before);
}

}  // namespace

bool stop_requested() { return HeadlessRun::stop_signal() != 0 || stop_signal() != 0; }

bool may_wait(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return false;  // the read or the write itself says why
    }
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || (S_ISCHR(info.st_mode) && isatty(fd) != 0);
}

Ready wait_ready(int fd, short events, int& error) {
    sigset_t before;
    block_stopping(before);
    pollfd watched{fd, events, 0};
    Ready result = Ready::ready;
    for (;;) {
        const bool stopped = stop_requested();
        const timespec now{0, 0};
        // After a stop the zero timeout only looks: a descriptor that is ready now still gives got
        // > 0. Without a timeout ppoll does not return 0, so 0 below can only mean stopped.
        const int got = ppoll(&watched, 1, stopped ? &now : nullptr, &before);
        if (got > 0) {
            break;  // ready, or an error or hang-up the read or write will tell
        }
        if (got == 0) {
            result = Ready::stopped;
            break;
        }
        // EINTR goes round again: if a stopping signal caused it, the flag is now set and the next
        // ppoll does not wait; after another signal the wait resumes.
        if (errno != EINTR) {
            error = errno;
            result = Ready::failed;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (result == Ready::stopped) {
        error = EINTR;
    }
    return result;
}

void wait_any(pollfd* fds, std::size_t count) {
    sigset_t before;
    block_stopping(before);
    // The result is not looked at; the caller reads revents. Without the call, revents keep what
    // they held before. There is no loop, so another handled signal also ends the wait early.
    if (!stop_requested()) {
        ::ppoll(fds, count, nullptr, &before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool write_until_stopped(int fd, const char* data, std::size_t size, int& error) {
    const bool waits = size > 0 && may_wait(fd);
    while (size > 0) {
        std::size_t piece = size;
        if (waits) {
            if (wait_ready(fd, POLLOUT, error) != Ready::ready) {
                return false;
            }
            piece = size < waiting_piece ? size : waiting_piece;
        }
        const ssize_t put = ::write(fd, data, piece);
        if (put < 0) {
            // EAGAIN is tried again only where the loop starts with wait_ready; on other
            // descriptors the retry would spin, so there it is reported as the error.
            if ((errno == EINTR && !stop_requested()) || (errno == EAGAIN && waits)) {
                continue;
            }
            error = errno;
            return false;
        }
        // size is above 0 here, so a write that takes nothing would repeat for ever if it were not
        // turned into an error.
        if (put == 0) {
            error = ENOSPC;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

std::size_t read_some(int fd, char* data, std::size_t size, int& error) {
    const bool waits = may_wait(fd);
    for (bool again = false;;) {
        if (waits || again) {
            const Ready ready = wait_ready(fd, POLLIN, error);
            if (ready != Ready::ready) {
                // wait_ready sets EINTR for a stop; here that becomes 0, so that callers can tell
                // a stop from a failure.
                error = ready == Ready::failed ? error : 0;
                return 0;
            }
        }
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        again = errno == EAGAIN;
        if (!again && !(errno == EINTR && !stop_requested())) {
            error = errno == EINTR ? 0 : errno;
            return 0;
        }
    }
}

bool next_chunk(int& fd, bool owns_fd, std::string& chunk, std::size_t& chunk_at, std::size_t size,
                int& error) {
    chunk.resize(size);
    chunk_at = 0;
    // read_some leaves its error alone at the end of the data, so this has to start at 0 for the
    // end to be told from a failure.
    int failure = 0;
    const std::size_t got = read_some(fd, chunk.data(), chunk.size(), failure);
    if (got > 0) {
        chunk.resize(got);
        return true;
    }
    error = failure;
    std::string().swap(chunk);
    if (owns_fd) {
        ::close(fd);
    }
    fd = -1;
    return false;
}

ReadEnd read_until_stopped(int fd, std::vector<uint8_t>& bytes, std::size_t limit, int& error) {
    return read_into(fd, bytes, limit, error);
}

ReadEnd read_until_stopped(int fd, std::string& bytes, std::size_t limit, int& error) {
    return read_into(fd, bytes, limit, error);
}

}  // namespace launcher
