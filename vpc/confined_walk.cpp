// The walk of a host path beneath a root directory, done on open
// directories, never on paths: each part is opened relative to the
// directory opened before it (openat with O_NOFOLLOW), and a symbolic link
// on the way is read and followed by hand, part by part from the directory
// that holds it, at most most_links links per path. A link that leads above
// the root, or to an absolute path outside it, ends the walk. So the walk
// never reaches a host file outside the root, even while links are changed
// under it, and the descriptor it ends on is the file that is then read.
#include "vpc/confined_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/paths.h"
#include "platform/pc.h"
#include "vpc/dos_names.h"

namespace vpc {

namespace {

constexpr char slash = '/';
constexpr const char* current_part = ".";
constexpr const char* parent_part = "..";
constexpr int most_links = 32;  // links followed for one path
// a FIFO or a device is opened without waiting, and then refused as no file
constexpr int object_flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

}  // namespace

std::vector<std::string> host_parts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == slash) {
            if (!part.empty() && part != current_part) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part.push_back(path[i]);
        }
    }
    return parts;
}

bool start_walk(Walk& walk, const std::string& real_root) {
    walk.real_root = real_root;
    walk.chain.clear();
    walk.chain.emplace_back(open(real_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return walk.chain.back().valid();
}

namespace {

// Follows the link name in the directory reached: its target's parts from
// that directory (or from the root, for an absolute target inside it).
Step follow_link(Walk& walk, const std::string& name, bool directory, HostFd& opened) {
    if (++walk.links > most_links) {
        return Step::missing;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlinkat(walk.chain.back().get(), name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return Step::missing;
    }
    target.resize(static_cast<std::size_t>(length));
    if (target[0] == slash) {
        const std::string& root = walk.real_root;
        if (target.compare(0, root.size(), root) != 0 ||
            (target.size() > root.size() && target[root.size()] != slash)) {
            return Step::outside;
        }
        target.erase(0, root.size());
        walk.chain.resize(1);
    }
    const std::vector<std::string> parts = host_parts(target);
    // a target that ends in a slash names a directory
    const bool trailing = target.back() == slash;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (parts[i] == parent_part) {
            if (walk.chain.size() == 1) {
                return Step::outside;
            }
            walk.chain.pop_back();
            if (last) {
                opened = HostFd(openat(walk.chain.back().get(), ".", directory_flags));
                return opened.valid() ? Step::ok : Step::missing;
            }
            continue;
        }
        HostFd next;
        const Step step = open_part(walk, parts[i], !last || directory || trailing, next);
        if (step != Step::ok) {
            return step;
        }
        if (last) {
            opened = std::move(next);
            return Step::ok;
        }
        walk.chain.push_back(std::move(next));
    }
    // a target of only "." parts: the directory that holds the link
    opened = HostFd(openat(walk.chain.back().get(), ".", directory_flags));
    return opened.valid() ? Step::ok : Step::missing;
}

}  // namespace

// Opens the entry name of the directory reached, following a link by hand;
// directory: only a directory will do.
Step open_part(Walk& walk, const std::string& name, bool directory, HostFd& opened) {
    const int at = walk.chain.back().get();
    HostFd fd(openat(at, name.c_str(), directory ? directory_flags : object_flags));
    if (fd.valid()) {
        opened = std::move(fd);
        return Step::ok;
    }
    const int error = errno;
    struct stat info {};
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return Step::missing;
    }
    if (S_ISLNK(info.st_mode)) {
        // the walk goes on from the link's directory; where it ends does not
        // change the directories already reached by the caller
        Walk inner;
        inner.real_root = walk.real_root;
        inner.links = walk.links;
        for (const HostFd& d : walk.chain) {
            inner.chain.emplace_back(fcntl(d.get(), F_DUPFD_CLOEXEC, 0));
            if (!inner.chain.back().valid()) {
                return Step::missing;
            }
        }
        const Step step = follow_link(inner, name, directory, opened);
        walk.links = inner.links;
        return step;
    }
    return error == ENOTDIR ? Step::not_directory : Step::missing;
}

uint16_t open_beneath(const std::string& root, const std::string& relative, HostFd& opened) {
    Walk walk;
    std::string real;
    if (!host::real_path(root, real) || !start_walk(walk, real)) {
        return platform::dos_error_path_not_found;
    }
    const std::vector<std::string> parts = host_parts(relative);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const uint16_t missing =
            last ? platform::dos_error_file_not_found : platform::dos_error_path_not_found;
        if (parts[i] == parent_part) {
            if (walk.chain.size() == 1) {
                return platform::dos_error_path_not_found;  // above the root
            }
            walk.chain.pop_back();
            continue;
        }
        HostFd next;
        const Step step = open_part(walk, parts[i], !last, next);
        if (step != Step::ok) {
            return step == Step::not_directory ? platform::dos_error_path_not_found : missing;
        }
        walk.chain.push_back(std::move(next));
    }
    if (parts.empty()) {
        return platform::dos_error_file_not_found;
    }
    opened = std::move(walk.chain.back());
    return 0;
}

void HostFd::reset(int fd) {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
}

}  // namespace vpc
