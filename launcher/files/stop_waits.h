// Reading and writing while a signal may end the run. The first SIGINT,
// SIGTERM, SIGHUP or SIGQUIT ends a run at once, also while it waits on a
// pipe, a FIFO, a socket or a terminal: such a descriptor is waited on with
// ppoll(2), the stopping signals blocked around the look at the flag and
// let through only inside the wait, so a signal that comes just before the
// wait still ends it. Once one has come, nothing waits any more: what can
// be read or written at once still is, the rest is given up.
#pragma once

#include <poll.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

inline constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A stopping signal has come (to a headless run or to the terminal front end).
bool stop_requested();

// Whether reading or writing fd may wait without end (a pipe, a FIFO, a
// socket or a terminal), unlike a regular file or a device such as /dev/null.
bool may_wait(int fd);

enum class Ready { ready, stopped, failed };

// Waits until fd is ready for events (POLLIN, POLLOUT). stopped: a stopping
// signal came first (or had come, and fd is not ready now); failed sets error.
Ready wait_ready(int fd, short events, int& error);

// Waits until one of count descriptors is ready for its events (or has an
// error or hang-up to tell) or a stopping signal has come; at once when one
// had come.
void wait_any(pollfd* fds, std::size_t count);

// Writes all of size bytes to fd. False with error set when not all got
// out: the write's errno, ENOSPC for a write that took nothing, EINTR when
// a stopping signal ended the wait (an interrupted write is not tried again).
bool write_until_stopped(int fd, const char* data, std::size_t size, int& error);

// One read of what fd has, at most size bytes into data: the count, or 0
// at its end, on an error (error set) and when a stopping signal ended the
// wait (error 0).
std::size_t read_some(int fd, char* data, std::size_t size, int& error);

// A stream read a chunk at a time: the next chunk of fd, at most size
// bytes, into chunk, chunk_at back at 0. False at its end, on an error
// (error set) and when a stopping signal ended the wait; then the chunk's
// room goes back at once (freed at the end, after the module's patterns,
// it costs the allocator more), fd is closed when owned and set to -1.
bool next_chunk(int& fd, bool owns_fd, std::string& chunk, std::size_t& chunk_at, std::size_t size,
                int& error);

enum class ReadEnd { whole, failed, past_limit, stopped };

// Appends what is left to read on fd (to its end) to bytes. failed sets
// error; past_limit: more than limit bytes came; stopped: a stopping signal
// ended the wait, bytes holding what came before it.
ReadEnd read_until_stopped(int fd, std::vector<uint8_t>& bytes, std::size_t limit, int& error);
ReadEnd read_until_stopped(int fd, std::string& bytes, std::size_t limit, int& error);

}  // namespace launcher
