// DOS names on drive C:. A name is taken apart at backslashes or slashes,
// after an optional drive letter; "." and ".." are applied to the parts
// first (".." at the root stays at the root), then each part is matched
// against the host directory's entries without regard to case.
//
// The walk is done on open directories, never on paths: each part is
// opened relative to the directory opened before it (openat with
// O_NOFOLLOW), and a symbolic link on the way is read and followed by hand,
// part by part from the directory that holds it, at most most_links links
// per name. A link that leads above the drive's root, or to an absolute
// path outside it, ends the walk. So no DOS name reaches a host file
// outside the mounted directory, even while links are changed under a run,
// and the descriptor the walk ends on is the file that is then read.
#include "vpc/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vpc {

namespace {

namespace fs = std::filesystem;

constexpr char backslash = '\\';
constexpr char slash = '/';
constexpr char drive_colon = ':';
constexpr std::size_t drive_prefix_length = 2;  // "C:"
constexpr char mounted_drive_letter = 'C';
constexpr unsigned char first_printable = 0x20;
constexpr const char* invalid_name_characters = "\"*+,:;<=>?[]|";
constexpr const char* current_part = ".";
constexpr const char* parent_part = "..";

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_separator(char c) { return c == backslash || c == slash; }

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

// A part DOS would accept in a name: printable, none of its reserved
// characters, not starting with a period.
bool valid_part(const std::string& part) {
    if (part.empty() || part[0] == '.') {
        return false;
    }
    for (char c : part) {
        if (static_cast<unsigned char>(c) < first_printable ||
            std::strchr(invalid_name_characters, c) != nullptr) {
            return false;
        }
    }
    return true;
}

// Splits at separators; empty parts are kept.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (is_separator(c)) {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

constexpr int most_links = 32;  // links followed for one name
constexpr int directory_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// a FIFO or a device is opened without waiting, and then refused as no file
constexpr int object_flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The entry of the open directory whose name matches part; an exact match
// wins over one that differs in case, and among those the first in order.
bool find_entry(int directory, const std::string& part, std::string& found) {
    const int listing = openat(directory, ".", directory_flags);
    if (listing < 0) {
        return false;
    }
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return false;
    }
    bool any = false;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name == current_part || name == parent_part) {
            continue;
        }
        if (name == part) {
            found = name;
            any = true;
            break;
        }
        if (same_name(name, part) && (!any || name < found)) {
            found = name;
            any = true;
        }
    }
    closedir(entries);
    return any;
}

// The walk of one name: the directories opened from the root down.
struct Walk {
    std::string real_root;      // the root's real path, for absolute links
    std::vector<HostFd> chain;  // chain[0] the root; back() the directory reached
    int links = 0;
};

enum class Step { ok, missing, not_directory, outside };

Step open_part(Walk& walk, const std::string& name, bool directory, HostFd& opened);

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
    // the parts of the target, empty ones and "." dropped
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= target.size(); ++i) {
        if (i == target.size() || target[i] == slash) {
            if (!part.empty() && part != current_part) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part.push_back(target[i]);
        }
    }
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

struct Resolved {
    fs::path host;
    std::vector<std::string> names;  // the host's names of the parts
    HostFd fd;                       // what the name names, opened
};

// The parts of dos_name from the root, "." and ".." applied; 0 or the DOS
// error for a name that cannot be valid.
uint16_t name_parts(const DosFiles& files, const std::string& dos_name, std::vector<std::string>& parts,
                    bool& trailing) {
    std::string text = dos_name;
    if (text.size() >= drive_prefix_length && text[1] == drive_colon) {
        if (upper(text[0]) != mounted_drive_letter) {
            return platform::dos_error_path_not_found;
        }
        text.erase(0, drive_prefix_length);
    }
    if (text.empty()) {
        return platform::dos_error_file_not_found;
    }
    const bool absolute = is_separator(text[0]);
    trailing = text.size() > 1 && is_separator(text.back());
    parts.clear();
    if (!absolute) {
        for (const std::string& part : split(files.current_directory)) {
            if (!part.empty()) {
                parts.push_back(part);
            }
        }
    }
    std::vector<std::string> pieces = split(text);
    if (absolute) {
        pieces.erase(pieces.begin());
    }
    if (trailing || (absolute && text.size() == 1)) {
        pieces.pop_back();
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const bool last = i + 1 == pieces.size();
        if (piece.empty()) {
            return platform::dos_error_path_not_found;  // two separators in a row
        }
        if (piece == current_part) {
            continue;
        }
        if (piece == parent_part) {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        if (!valid_part(piece)) {
            return last ? platform::dos_error_file_not_found : platform::dos_error_path_not_found;
        }
        parts.push_back(piece);
    }
    return 0;
}

uint16_t resolve(const DosFiles& files, const std::string& dos_name, Resolved& out) {
    if (files.drive_root.empty()) {
        return platform::dos_error_path_not_found;
    }
    std::vector<std::string> parts;
    bool trailing = false;
    const uint16_t code = name_parts(files, dos_name, parts, trailing);
    if (code != 0) {
        return code;
    }
    Walk walk;
    walk.real_root = files.drive_root;
    walk.chain.emplace_back(open(files.drive_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!walk.chain.back().valid()) {
        return platform::dos_error_path_not_found;
    }
    out.host = fs::path(files.drive_root);
    out.names.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const uint16_t missing =
            last ? platform::dos_error_file_not_found : platform::dos_error_path_not_found;
        std::string name;
        if (!find_entry(walk.chain.back().get(), parts[i], name)) {
            return missing;
        }
        HostFd next;
        const Step step = open_part(walk, name, !last || trailing, next);
        if (step == Step::not_directory) {
            return platform::dos_error_path_not_found;
        }
        if (step != Step::ok) {
            return missing;
        }
        out.host /= name;
        out.names.push_back(name);
        walk.chain.push_back(std::move(next));
    }
    out.fd = std::move(walk.chain.back());
    return 0;
}

}  // namespace

bool mount_drive(Machine& machine, const std::string& host_directory, std::string& error) {
    std::error_code ec;
    const fs::path real = fs::canonical(host_directory, ec);
    if (ec || !fs::is_directory(real, ec)) {
        error = "cannot mount " + host_directory + " as drive C: it is not a directory";
        return false;
    }
    machine.dos_files.drive_root = real.string();
    machine.dos_files.current_directory = std::string(1, backslash);
    return true;
}

bool set_current_directory(Machine& machine, const std::string& dos_path, std::string& error) {
    Resolved found;
    struct stat info {};
    if (resolve(machine.dos_files, dos_path, found) != 0 || fstat(found.fd.get(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        error = "no such directory on drive C: " + dos_path;
        return false;
    }
    std::string directory;
    for (const std::string& name : found.names) {
        directory += backslash + name;
    }
    machine.dos_files.current_directory = directory.empty() ? std::string(1, backslash) : directory;
    return true;
}

uint16_t open_dos_name(const Machine& machine, const std::string& dos_name, HostFd& opened,
                       std::string& host_path) {
    Resolved found;
    const uint16_t code = resolve(machine.dos_files, dos_name, found);
    if (code == 0) {
        opened = std::move(found.fd);
        host_path = found.host.string();
    }
    return code;
}

uint16_t open_beneath(const std::string& root, const std::string& relative, HostFd& opened) {
    std::error_code ec;
    Walk walk;
    walk.real_root = fs::canonical(root, ec).string();
    if (ec) {
        return platform::dos_error_path_not_found;
    }
    walk.chain.emplace_back(open(walk.real_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!walk.chain.back().valid()) {
        return platform::dos_error_path_not_found;
    }
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i == relative.size() || relative[i] == slash) {
            if (!part.empty() && part != current_part) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part.push_back(relative[i]);
        }
    }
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

uint16_t resolve_dos_name(const Machine& machine, const std::string& dos_name, std::string& host_path) {
    Resolved found;
    const uint16_t code = resolve(machine.dos_files, dos_name, found);
    if (code == 0) {
        host_path = found.host.string();
    }
    return code;
}

void HostFd::reset(int fd) {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
}

}  // namespace vpc
