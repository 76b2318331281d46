// Reading an open file descriptor to its end, for the launcher's keys file
// and the module stand-in's pattern files: read(2) again after EINTR, in
// chunks appended to a byte string or vector, stopping once more than a
// limit has come (a file that grows while it is read).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <limits>

namespace host {

constexpr std::size_t read_chunk = 65536;

enum class ReadEnd { whole, failed, past_limit };

// Appends what is left to read on fd to bytes. failed sets error to the
// errno of the read that failed, with bytes holding what came before it;
// past_limit: bytes has grown beyond limit. Room reserved beforehand is
// filled first (a caller that knows the size reserves one byte more, and
// the file is read without the bytes moving), then a chunk at a time.
template <typename Bytes>
ReadEnd read_to_end(int fd, Bytes& bytes, int& error,
                    std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    for (;;) {
        const std::size_t at = bytes.size();
        const std::size_t room = bytes.capacity() > at ? bytes.capacity() - at : read_chunk;
        bytes.resize(at + room);
        const ssize_t got = ::read(fd, bytes.data() + at, room);
        if (got < 0) {
            error = errno;
            bytes.resize(at);
            if (error == EINTR) {
                continue;
            }
            return ReadEnd::failed;
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) {
            return ReadEnd::whole;
        }
        if (bytes.size() > limit) {
            return ReadEnd::past_limit;
        }
    }
}

}  // namespace host
