// The walk of a host path beneath a root directory, one open directory at
// a time, with symbolic links followed by hand only while they stay inside
// the root; shared by DOS names on drive C: and open_beneath.
#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

#include "vpc/dos_files.h"

namespace vpc {

constexpr int directory_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The walk of one path: the directories opened from the root down.
struct Walk {
    std::string real_root;      // the root's real path, for absolute links
    std::vector<HostFd> chain;  // chain[0] the root; back() the directory reached
    int links = 0;
};

enum class Step { ok, missing, not_directory, outside };

// Opens real_root as the walk's only directory; false when it cannot.
bool start_walk(Walk& walk, const std::string& real_root);

// Opens the entry name of the directory reached, following a link by hand;
// directory: only a directory will do.
Step open_part(Walk& walk, const std::string& name, bool directory, HostFd& opened);

// The parts of a host path between slashes, empty ones and "." dropped.
std::vector<std::string> host_parts(const std::string& path);

}  // namespace vpc
