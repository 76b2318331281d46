// DOS names on drive C:. A name is taken apart at backslashes or slashes,
// after an optional drive letter; "." and ".." are applied to the parts
// first (".." at the root stays at the root), then each part is matched
// against the host directory's entries without regard to case and opened
// by the walk of confined_walk.cpp, so no DOS name reaches a host file outside
// the mounted directory, even while links are changed under a run.
#include "vpc/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "host/paths.h"
#include "vpc/confined_walk.h"

namespace vpc {

namespace {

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

struct Resolved {
    std::string host;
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
    if (!start_walk(walk, files.drive_root)) {
        return platform::dos_error_path_not_found;
    }
    out.host = files.drive_root;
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
        out.host = host::join_path(out.host, name);
        out.names.push_back(name);
        walk.chain.push_back(std::move(next));
    }
    out.fd = std::move(walk.chain.back());
    return 0;
}

}  // namespace

bool mount_drive(Machine& machine, const std::string& host_directory, std::string& error) {
    std::string real;
    if (!host::real_path(host_directory, real) || !host::is_directory(real)) {
        error = "cannot mount " + host_directory + " as drive C: it is not a directory";
        return false;
    }
    machine.dos_files.drive_root = real;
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
        host_path = found.host;
    }
    return code;
}

uint16_t resolve_dos_name(const Machine& machine, const std::string& dos_name, std::string& host_path) {
    Resolved found;
    const uint16_t code = resolve(machine.dos_files, dos_name, found);
    if (code == 0) {
        host_path = found.host;
    }
    return code;
}

}  // namespace vpc
