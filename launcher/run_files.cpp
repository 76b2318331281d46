// The keys file read whole and the outputs written with every error kept,
// through open, read, write and close themselves: no stream exception, and
// no byte dropped without a reason.
#include "launcher/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/read_fd.h"

namespace launcher {

namespace {

constexpr const char* standard_stream = "-";
constexpr std::size_t flush_threshold = 65536;  // bytes of whole lines held before writing
constexpr mode_t created_mode = 0666;

std::string reason(int error_number) { return std::strerror(error_number); }

}  // namespace

// A failed open or a directory leaves bytes as it was, because it is cleared only just before
// reading. error is set on failure only, so the return value decides.
bool read_whole_file(const std::string& name, std::vector<uint8_t>& bytes, std::string& error) {
    const bool standard = name == standard_stream;
    const int fd = standard ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    struct stat info {};
    // Opening a directory for reading succeeds, so it has to be turned down here. A failing fstat
    // stops nothing; the read then decides.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        error = reason(EISDIR);
        if (!standard) {
            ::close(fd);
        }
        return false;
    }
    bytes.clear();
    int read_error = 0;
    const bool ok = host::read_to_end(fd, bytes, read_error) == host::ReadEnd::whole;
    if (!ok) {
        error = reason(read_error);
    }
    if (!standard) {
        ::close(fd);
    }
    return ok;
}

// Closes without writing what is still held in pending_. Only close() sends a last line that has
// no line end and reports whether it got out.
OutputFile::~OutputFile() {
    if (own_fd_ && fd_ >= 0) {
        ::close(fd_);
    }
}

bool OutputFile::open(const std::string& name) {
    if (name == standard_stream) {
        fd_ = STDOUT_FILENO;
        // Standard output is borrowed: neither close() nor the destructor closes it.
        own_fd_ = false;
        return true;
    }
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, created_mode);
    if (fd_ < 0) {
        error_ = reason(errno);
        return false;
    }
    own_fd_ = true;
    return true;
}

void OutputFile::write(std::string_view text) {
    // After a failure later text is dropped, so the output never goes on behind a gap.
    if (fd_ < 0 || !error_.empty()) {
        return;
    }
    pending_.append(text);
    if (pending_.size() >= flush_threshold) {
        flush_lines();
    }
}

void OutputFile::flush_lines() {
    // With "ab\ncd" held, "ab\n" goes out and "cd" waits. Text without a line end is held however
    // long it grows.
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos) {
        return;
    }
    write_out(std::string_view(pending_).substr(0, end + 1));
    // After a failed write pending_ is already empty; erasing from position 0 is still valid then.
    pending_.erase(0, end + 1);
}

void OutputFile::write_out(std::string_view bytes) {
    while (!bytes.empty() && error_.empty()) {
        // write may take only part of the bytes; the loop goes on with the rest.
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A return of 0 sets no errno, so a full device is given as the reason.
            fail(put < 0 ? errno : ENOSPC);
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void OutputFile::fail(int error_number) {
    // The first reason is kept; later failures only follow from it.
    if (error_.empty()) {
        error_ = reason(error_number);
    }
    pending_.clear();
}

bool OutputFile::close() {
    if (fd_ < 0) {
        return error_.empty();
    }
    write_out(pending_);
    pending_.clear();
    if (own_fd_ && ::close(fd_) != 0 && errno != EINTR) {
        fail(errno);
    }
    fd_ = -1;
    own_fd_ = false;
    return error_.empty();
}

}  // namespace launcher
