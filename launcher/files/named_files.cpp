// Inputs opened by name or on the drive and read with a cap (see
// named_files.h): open(2) with O_NONBLOCK, fstat(2) of the descriptor
// opened, then reads that a stopping signal ends.
#include "launcher/files/named_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "launcher/files/stop_waits.h"

namespace launcher {

namespace {

constexpr const char* standard_stream = "-";
constexpr unsigned null_major = 1;  // /dev/null is the memory devices' number 3
constexpr unsigned null_minor = 3;

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

template <typename Bytes>
WholeRead read_capped(int fd, std::size_t cap, Bytes& bytes, std::string& why) {
    int error = 0;
    switch (read_until_stopped(fd, bytes, cap, error)) {
    case ReadEnd::whole: return WholeRead::read;
    case ReadEnd::stopped: return WholeRead::stopped;
    case ReadEnd::past_limit: why = "it is larger than " + mib(cap); break;
    case ReadEnd::failed: why = std::strerror(error); break;
    }
    bytes.clear();
    return WholeRead::failed;
}

}  // namespace

bool check_kind(int fd, Kind kind, std::string& why) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode) ||
        (S_ISCHR(info.st_mode) && major(info.st_rdev) == null_major && minor(info.st_rdev) == null_minor)) {
        return true;  // /dev/null: empty, as a file is
    }
    if (S_ISDIR(info.st_mode)) {
        why = std::strerror(EISDIR);
        return false;
    }
    if (kind == Kind::stream &&
        (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || (S_ISCHR(info.st_mode) && isatty(fd) != 0))) {
        return true;
    }
    why =
        kind == Kind::stream ? "it is not a regular file, a pipe or a terminal" : "it is not a regular file";
    return false;
}

void note_read_file(int fd, const std::string& named, std::vector<ReadFile>& files) {
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        files.push_back(ReadFile{named, info.st_dev, info.st_ino});
    }
}

bool open_named_input(const std::string& name, Kind kind, NamedInput& input, std::string& why) {
    if (kind == Kind::stream && name == standard_stream) {
        input.fd = STDIN_FILENO;
        // whatever it is, standard input is what the user gave; only a
        // directory cannot be read at all
        struct stat info {};
        if (fstat(STDIN_FILENO, &info) == 0 && S_ISDIR(info.st_mode)) {
            why = std::strerror(EISDIR);
            return false;
        }
        return true;
    }
    input.opened = vpc::HostFd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!input.opened.valid()) {
        why = std::strerror(errno);
        return false;
    }
    input.fd = input.opened.get();
    return check_kind(input.fd, kind, why);
}

WholeRead read_whole(int fd, std::size_t cap, std::vector<uint8_t>& bytes, std::string& why) {
    return read_capped(fd, cap, bytes, why);
}

WholeRead read_whole(int fd, std::size_t cap, std::string& bytes, std::string& why) {
    return read_capped(fd, cap, bytes, why);
}

}  // namespace launcher
