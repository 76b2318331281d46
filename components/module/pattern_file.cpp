// Pattern files checked before libhyphen reads them: opened by the drive's
// race-free walk (openat, O_NOFOLLOW, links followed by hand), checked with
// fstat, read through the descriptor that was checked, then their shape.
#include "components/module/pattern_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "host/read_fd.h"
#include "vpc/dos_names.h"

namespace components {

namespace {

constexpr std::size_t encoding_name_limit = 19;  // libhyphen keeps 20 bytes with the terminator
constexpr std::size_t line_limit = 98;           // and reads lines in pieces of 100 with the newline
constexpr char slash = '/';
constexpr uint8_t first_printable = 0x20;
constexpr uint8_t tab = '\t';
constexpr uint8_t carriage_return = '\r';
constexpr uint8_t delete_code = 0x7F;

// What the shape check makes of each byte of a pattern line.
constexpr uint8_t plain_byte = 0;
constexpr uint8_t control_byte = 1;  // not allowed
constexpr uint8_t digit_byte = 2;    // a pattern's number
constexpr uint8_t high_byte = 3;     // part of a UTF-8 sequence in a UTF-8 file
struct ByteKinds {
    uint8_t kind[256];
};
constexpr ByteKinds make_byte_kinds() {
    ByteKinds kinds{};
    for (unsigned c = 0; c < 256; ++c) {
        if ((c < first_printable && c != tab && c != carriage_return) || c == delete_code) {
            kinds.kind[c] = control_byte;
        } else if (c >= '0' && c <= '9') {
            kinds.kind[c] = digit_byte;
        } else if (c >= 0x80) {
            kinds.kind[c] = high_byte;
        } else {
            kinds.kind[c] = plain_byte;
        }
    }
    return kinds;
}
constexpr ByteKinds byte_kinds = make_byte_kinds();

// The part of path below folder, when path lies in it.
bool below(const std::string& path, const std::string& folder, std::string& rest) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0 ||
        (path.size() > folder.size() && path[folder.size()] != slash)) {
        return false;
    }
    rest = path.substr(folder.size());
    return true;
}

bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

bool same_letters(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// The length of the UTF-8 sequence at text[at], or 0 when it is none.
std::size_t utf8_length(const std::string& text, std::size_t at, std::size_t end) {
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (end - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;  // an overlong form, a surrogate, or past Unicode
    }
    return length;
}

// The regular file open on fd, at most the cap, read whole, then its shape.
bool read_checked(int fd, std::string& bytes, std::string& why) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > pattern_file_cap) {
        why = "it is larger than " + std::to_string(pattern_file_cap >> 20) + " MiB";
        return false;
    }
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(info.st_size) + host::read_chunk);
    int error = 0;
    const host::ReadEnd end = host::read_to_end(fd, bytes, error, pattern_file_cap);
    if (end != host::ReadEnd::whole) {
        bytes.clear();
        why = end == host::ReadEnd::failed
                  ? "it cannot be read"
                  : "it is larger than " + std::to_string(pattern_file_cap >> 20) + " MiB";
        return false;
    }
    return check_pattern_shape(bytes, why);
}

}  // namespace

bool check_pattern_shape(const std::string& bytes, std::string& why) {
    std::size_t at = 0;
    std::size_t line_number = 0;
    bool utf8 = false;
    bool any_pattern = false;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        ++line_number;
        std::size_t content_end = end;
        if (content_end > at && bytes[content_end - 1] == '\r') {
            --content_end;
        }
        // the line's name, made only for a message
        const auto where = [line_number] { return "line " + std::to_string(line_number); };
        if (line_number == 1) {
            const std::string name = bytes.substr(at, content_end - at);
            if (name.empty() || name.size() > encoding_name_limit) {
                why = "the first line does not name an encoding";
                return false;
            }
            for (char c : name) {
                if (!is_name_character(c)) {
                    why = "the first line does not name an encoding";
                    return false;
                }
            }
            utf8 = same_letters(name, "UTF-8");
        } else {
            if (content_end - at > line_limit) {
                why = where() + " is longer than " + std::to_string(line_limit) + " bytes";
                return false;
            }
            for (std::size_t i = at; i < content_end;) {
                const auto c = static_cast<uint8_t>(bytes[i]);
                const uint8_t kind = byte_kinds.kind[c];
                if (kind == plain_byte) {
                    ++i;  // most of a file: letters, dots and the like
                    continue;
                }
                if (kind == control_byte) {
                    why = where() + " holds a control code";
                    return false;
                }
                if (kind == digit_byte) {
                    any_pattern = true;
                }
                const std::size_t length = utf8 && kind == high_byte ? utf8_length(bytes, i, content_end) : 1;
                if (length == 0) {
                    why = where() + " is not UTF-8";
                    return false;
                }
                i += length;
            }
        }
        at = end + 1;
    }
    if (!any_pattern) {
        why = "it holds no patterns";
        return false;
    }
    return true;
}

bool read_pattern_file(const vpc::Machine& machine, const std::string& name, std::string& bytes,
                       std::string& why) {
    vpc::HostFd opened;
    std::string rest;
    uint16_t code = 0;
    if (!name.empty() && name[0] == slash) {
        if (below(name, system_pattern_folder, rest)) {
            code = vpc::open_beneath(system_pattern_folder, rest, opened);
        } else if (below(name, machine.dos_files.drive_root, rest)) {
            code = vpc::open_beneath(machine.dos_files.drive_root, rest, opened);
        } else {
            why = "it is neither on drive C: nor in " + std::string(system_pattern_folder);
            return false;
        }
    } else {
        std::string host_path;
        code = vpc::open_dos_name(machine, name, opened, host_path);
    }
    if (code != 0) {
        why = "no such file there";
        return false;
    }
    return read_checked(opened.get(), bytes, why);
}

bool read_chosen_pattern_file(const std::string& path, std::string& bytes, std::string& why) {
    const vpc::HostFd opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.valid()) {
        why = "no such file";
        return false;
    }
    return read_checked(opened.get(), bytes, why);
}

}  // namespace components
