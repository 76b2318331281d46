// Host paths by the C library alone: joining and normalising names, the
// folder of the running executable, what a path names, its real path and
// the entries of a directory. (std::filesystem would do the same, but its
// library part brings the C++ streams and locales with it, some hundred
// kilobytes of code resident in every run.)
#pragma once

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace host {

// folder/name, with one slash between them.
inline std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The path with "." parts, repeated slashes and each "part/.." taken out,
// as written (no link is looked at); "." for a path that comes to nothing.
inline std::string normal_path(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (part != ".." || !absolute) {
            parts.push_back(part);  // ".." above the root is the root
        }
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : "/") + parts[i];
    }
    return out.empty() ? "." : out;
}

// The folder the running executable lies in; "" when it cannot be told.
inline std::string executable_folder() {
    char target[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
    if (n <= 0) {
        return "";
    }
    const std::string executable(target, static_cast<std::size_t>(n));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? "" : executable.substr(0, slash == 0 ? 1 : slash);
}

// relative (a folder, then a name) from the folder of the running
// executable, as written; "" when that folder cannot be told.
inline std::string beside_executable(const std::string& relative, const std::string& name) {
    const std::string folder = executable_folder();
    return folder.empty() ? "" : join_path(join_path(folder, relative), name);
}

// What path names, links followed.
inline bool is_directory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
inline bool is_regular_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
inline bool path_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}
// The size of the file path names; false when it cannot be told.
inline bool file_size(const std::string& path, std::uintmax_t& size) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    size = static_cast<std::uintmax_t>(info.st_size);
    return true;
}

// The absolute path with every link resolved; false when path names
// nothing.
inline bool real_path(const std::string& path, std::string& real) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return false;
    }
    real = resolved;
    std::free(resolved);
    return true;
}

// The last part of path, and that part without its last extension (a name
// that starts with its only dot keeps it).
inline std::string file_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
inline std::string file_stem(const std::string& path) {
    std::string name = file_name(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") {
        return name;
    }
    return name.substr(0, dot);
}

// The names in folder, "." and ".." left out, in the order the directory
// gives them; false when it cannot be read.
inline bool directory_entries(const std::string& folder, std::vector<std::string>& names) {
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return false;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(entries);
    return true;
}

}  // namespace host
