// DOS file handles and the mounted drive C: (INT 21h 3Dh, 3Eh, 3Fh, 40h,
// 4400h). Handles 0 to 2 are the CON device; files get handles from 5 up.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vpc {

constexpr uint16_t console_handles = 3;    // 0 input, 1 output, 2 error
constexpr uint16_t first_file_handle = 5;  // 3 and 4 (AUX, PRN) are not open
constexpr uint16_t most_open_files = 20;

// A host file descriptor, closed with its owner.
class HostFd {
public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    ~HostFd() { reset(); }
    HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
    HostFd& operator=(HostFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

struct OpenFile {
    std::string host_path;
    HostFd fd;  // the file that was checked, read lazily; the drive is read-only
};

struct DosFiles {
    std::string drive_root;                // host directory mounted as C:
    std::string current_directory;         // DOS form, e.g. "\\" or "\\MSGS"
    std::map<uint16_t, OpenFile> handles;  // first_file_handle and up
    bool console_closed[console_handles] = {false, false, false};
};

}  // namespace vpc
