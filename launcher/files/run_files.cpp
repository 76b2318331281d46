// The outputs written with every error kept,
// through open, read, write and close themselves: no stream exception, and
// no byte dropped without a reason.
#include "launcher/files/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "launcher/files/stop_waits.h"

namespace launcher {

namespace {

constexpr const char* standard_stream = "-";
constexpr std::size_t flush_threshold = 65536;  // bytes of whole lines held before writing
constexpr mode_t created_mode = 0666;

std::string reason(int error_number) { return std::strerror(error_number); }

}  // namespace

OutputFile::~OutputFile() {
    if (own_fd_ && fd_ >= 0) {
        ::close(fd_);
    }
}

void hold_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // the lowest free descriptor is fd: those below it are open
            ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        }
    }
}

bool OutputFile::open(const std::string& name) {
    if (name == standard_stream) {
        fd_ = STDOUT_FILENO;
        own_fd_ = false;
    } else {
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, created_mode);
        if (fd_ < 0) {
            error_ = reason(errno);
            return false;
        }
        own_fd_ = true;
    }
    struct stat info {};
    regular_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

bool OutputFile::clashes_with(const OutputFile& other) const {
    // two writers on standard output share its offset and only interleave
    return regular_ && other.regular_ && device_ == other.device_ && inode_ == other.inode_ &&
           (own_fd_ || other.own_fd_);
}

void OutputFile::empty() {
    if (own_fd_ && regular_ && ftruncate(fd_, 0) != 0) {
        fail(errno);
    }
}

void OutputFile::write(std::string_view text) {
    if (fd_ < 0 || !error_.empty()) {
        return;
    }
    pending_.append(text);
    if (pending_.size() >= flush_threshold) {
        flush_lines();
    }
}

void OutputFile::flush_lines() {
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos) {
        return;
    }
    write_out(std::string_view(pending_).substr(0, end + 1));
    pending_.erase(0, end + 1);
}

void OutputFile::write_out(std::string_view bytes) {
    int error = 0;
    if (error_.empty() && !write_until_stopped(fd_, bytes.data(), bytes.size(), error)) {
        fail(error);
    }
}

void OutputFile::fail(int error_number) {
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
