// Pattern files checked before libhyphen reads them: opened by the drive's
// race-free walk (openat, O_NOFOLLOW, links followed by hand), checked with
// fstat, read through the descriptor that was checked, then their shape.
#include "components/module/pattern_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "components/module/pattern_rules.h"
#include "components/module/word_points.h"
#include "contracts/module.h"
#include "host/read_fd.h"
#include "vpc/dos_names.h"

namespace components {

namespace {

namespace exchange = contracts::module;

constexpr std::size_t line_limit = 98;  // and reads lines in pieces of 100 with the newline
constexpr char slash = '/';
constexpr char comment_mark = '%';
constexpr uint8_t tab = '\t';
constexpr char no_hyphen_keyword[] = "NOHYPHEN";

// What the shape check makes of each byte of a pattern line.
constexpr uint8_t plain_byte = 0;
constexpr uint8_t control_byte = 1;   // not allowed
constexpr uint8_t digit_byte = 2;     // a pattern's number
constexpr uint8_t high_byte = 3;      // part of a UTF-8 sequence in a UTF-8 file
constexpr uint8_t line_end_byte = 4;  // the newline
constexpr uint8_t slash_byte = 5;     // a non-standard pattern's replacement follows
struct ByteKinds {
    uint8_t kind[256];
};
constexpr ByteKinds make_byte_kinds(bool digits_plain) {
    ByteKinds kinds{};
    for (unsigned c = 0; c < 256; ++c) {
        if (c == '\n') {
            kinds.kind[c] = line_end_byte;
        } else if (pattern_control_byte(static_cast<uint8_t>(c))) {
            kinds.kind[c] = control_byte;
        } else if (c >= '0' && c <= '9') {
            kinds.kind[c] = digits_plain ? plain_byte : digit_byte;
        } else if (c == slash) {
            kinds.kind[c] = slash_byte;
        } else if (c >= 0x80) {
            kinds.kind[c] = high_byte;
        } else {
            kinds.kind[c] = plain_byte;
        }
    }
    return kinds;
}
constexpr ByteKinds byte_kinds = make_byte_kinds(false);
constexpr ByteKinds byte_kinds_after_digit = make_byte_kinds(true);  // once a pattern was seen

// The part of path below folder, when path lies in it.
bool below(const std::string& path, const std::string& folder, std::string& rest) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0 ||
        (path.size() > folder.size() && path[folder.size()] != slash)) {
        return false;
    }
    rest = path.substr(folder.size());
    return true;
}

// libhyphen's atoi: blanks, a sign, then digits as far as they go.
long leading_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    at += at < text.size() && (text[at] == '-' || text[at] == '+') ? 1 : 0;
    constexpr long beyond_any_line = 1000;  // a line holds at most 98 bytes
    long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value < beyond_any_line; ++at) {
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr const char* keywords[] = {"LEFTHYPHENMIN",          "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
                                    "COMPOUNDRIGHTHYPHENMIN", "NOHYPHEN",       "NEXTLEVEL"};

// Whether libhyphen can take the non-standard pattern on line (its first
// slash at slash; cuts_parts: the line is before the file's NEXTLEVEL) as
// it reads it: the pattern up to the first blank, then
// "/TEXT,START,COUNT", START and COUNT read as atoi reads them; the rule is
// replacement_within_letters (pattern_rules.h). A slash past the pattern's blank still makes
// libhyphen read a replacement: taken only after a pattern of punctuation
// alone, which no word of letters meets (German's file has a comment
// "#  http://..." that it reads so).
bool takes_replacement(std::string_view line, std::size_t slash, bool utf8, bool cuts_parts) {
    if (!line.empty() && line[0] == comment_mark) {
        return true;
    }
    for (const char* keyword : keywords) {
        if (line.substr(0, std::string_view(keyword).size()) == keyword) {
            return true;
        }
    }
    std::size_t end = 0;
    while (end<slash&& static_cast<uint8_t>(line[end])> ' ') {
        ++end;
    }
    const std::string_view pattern = line.substr(0, end);
    if (end < slash) {
        return punctuation_alone(pattern);
    }
    // the letters, and the digit before each and after the last (of two
    // digits in a row the second, as libhyphen keeps them)
    constexpr std::size_t most_letters = 100;
    char letters[most_letters];
    char digits[most_letters + 1];
    std::size_t count = 0;
    digits[0] = '0';
    for (const char c : pattern) {
        if (is_digit(c)) {
            digits[count] = c;
            continue;
        }
        if (count == most_letters) {
            return false;  // longer than any line libhyphen reads
        }
        letters[count++] = c;
        digits[count] = '0';
    }
    const std::string_view rest = line.substr(slash + 1);
    const std::size_t first = rest.find(',');
    const std::size_t second = first == std::string_view::npos ? first : rest.find(',', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    const std::size_t text_break = rest.substr(0, first).find('=');
    return replacement_within_letters(
        {std::string_view(letters, count), std::string_view(digits, count + 1),
         leading_number(rest.substr(first + 1)), leading_number(rest.substr(second + 1)),
         text_break == std::string_view::npos ? 0 : text_break, cuts_parts},
        utf8);
}

// Whether the line from start to end (its line feed, or the file's end)
// is a NOHYPHEN line that gives libhyphen an empty string. libhyphen takes
// the rest of the line past the keyword and its blanks, cuts its last
// byte (the line feed, or the last character on a last line without one)
// and splits it at every comma but a first byte's; an empty string then
// matches everywhere, past the word's end (and an empty rest on a last
// line is cut before its start).
bool empty_no_hyphen_string(const uint8_t* data, std::size_t start, std::size_t end, bool line_feed) {
    const std::size_t keyword_length = sizeof no_hyphen_keyword - 1;
    if (end - start < keyword_length || std::memcmp(data + start, no_hyphen_keyword, keyword_length) != 0) {
        return false;
    }
    std::size_t at = start + keyword_length;
    while (at < end && (data[at] == ' ' || data[at] == tab)) {
        ++at;
    }
    if (at == end || (!line_feed && at + 1 == end)) {
        return true;
    }
    const std::size_t rest_end = line_feed ? end : end - 1;
    if (data[rest_end - 1] == ',' && rest_end - 1 > at) {
        return true;  // a comma at the end
    }
    for (std::size_t i = at + 1; i + 1 < rest_end; ++i) {
        if (data[i] == ',' && data[i + 1] == ',') {
            return true;
        }
    }
    return false;
}

// Sets how a refused file leaves the patterns, where the caller asks.
bool refuse(uint16_t* stands, uint16_t state) {
    if (stands != nullptr) {
        *stands = state;
    }
    return false;
}

// The regular file open on fd, at most the cap, read whole, then its
// shape. A file too large or of the wrong shape is damaged, as on DOS.
bool read_checked(int fd, std::string& bytes, std::string& why, uint16_t* stands) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        return refuse(stands, exchange::patterns_unreadable);
    }
    if (static_cast<uint64_t>(info.st_size) > pattern_file_cap) {
        why = "it is larger than " + std::to_string(pattern_file_cap >> 20) + " MiB";
        return refuse(stands, exchange::patterns_damaged);
    }
    bytes.clear();
    // the size and one byte for the end: a file of a few hundred kilobytes
    // then stays in the heap, where the patterns' own records take its
    // room once it is freed
    bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    int error = 0;
    const host::ReadEnd end = host::read_to_end(fd, bytes, error, pattern_file_cap);
    if (end != host::ReadEnd::whole) {
        bytes.clear();
        const bool failed = end == host::ReadEnd::failed;
        why = failed ? "it cannot be read"
                     : "it is larger than " + std::to_string(pattern_file_cap >> 20) + " MiB";
        return refuse(stands, failed ? exchange::patterns_unreadable : exchange::patterns_damaged);
    }
    if (!check_pattern_shape(bytes, why)) {
        return refuse(stands, exchange::patterns_damaged);
    }
    declared_limits(bytes, &why);  // a limit past any word's length
    return why.empty() || refuse(stands, exchange::patterns_damaged);
}

}  // namespace

bool check_pattern_shape(const std::string& bytes, std::string& why) {
    const std::size_t size = bytes.size();
    if (size == 0) {
        why = "it holds no patterns";
        return false;
    }
    std::size_t first_end = bytes.find('\n');
    if (first_end == std::string::npos) {
        first_end = size;
    }
    std::size_t name_end = first_end;
    if (name_end > 0 && bytes[name_end - 1] == '\r') {
        --name_end;
    }
    const std::string name = bytes.substr(0, name_end);
    if (!pattern_encoding_name(name)) {
        why = "the first line does not name an encoding";
        return false;
    }
    const bool utf8 = names_utf8(name);
    // the patterns before the first NEXTLEVEL (none without one) cut a word into parts
    std::size_t next_level_at = bytes.find("\nNEXTLEVEL", first_end);
    next_level_at = next_level_at == std::string::npos ? 0 : next_level_at;
    // the rest in one pass: a line is looked at as a whole only at its end,
    // or when one of its bytes is wrong (a line too long is named first)
    std::size_t line_number = 2;
    std::size_t line_start = first_end + 1;
    const auto too_long = [&](std::size_t line_end) {
        std::size_t content_end = line_end;
        if (content_end > line_start && bytes[content_end - 1] == '\r') {
            --content_end;
        }
        // libhyphen skips a long comment whole, as any comment
        if (content_end - line_start <= line_limit || bytes[line_start] == comment_mark) {
            return false;
        }
        why = "line " + std::to_string(line_number) + " is longer than " + std::to_string(line_limit) +
              " bytes";
        return true;
    };
    const auto wrong_byte = [&](std::size_t at, const char* what) {
        std::size_t line_end = bytes.find('\n', at);
        if (!too_long(line_end == std::string::npos ? size : line_end)) {
            why = "line " + std::to_string(line_number) + what;
        }
        return false;
    };
    bool any_pattern = false;
    std::size_t replacement_line = 0;  // the line whose replacement was looked at
    const auto* const data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto empty_string = [&](std::size_t line_end, bool line_feed) {
        if (data[line_start] != static_cast<uint8_t>(no_hyphen_keyword[0]) ||
            !empty_no_hyphen_string(data, line_start, line_end, line_feed)) {
            return false;
        }
        why = "line " + std::to_string(line_number) + " lists an empty NOHYPHEN string";
        return true;
    };
    const uint8_t* kinds = byte_kinds.kind;
    for (std::size_t i = line_start; i < size;) {
        while (i < size && kinds[data[i]] == plain_byte) {
            ++i;  // most of a file: letters, dots, digits and the like
        }
        if (i == size) {
            break;
        }
        const uint8_t kind = kinds[data[i]];
        if (kind == line_end_byte) {
            if (i - line_start > line_limit && too_long(i)) {
                return false;
            }
            if (i > line_start && empty_string(i, true)) {
                return false;
            }
            ++line_number;
            line_start = ++i;
            continue;
        }
        if (kind == control_byte) {
            return wrong_byte(i, " holds a control code");
        }
        if (kind == slash_byte && replacement_line != line_number) {
            replacement_line = line_number;
            std::size_t line_end = bytes.find('\n', i);
            line_end = line_end == std::string::npos ? size : line_end;
            const std::string_view line(bytes.data() + line_start, line_end - line_start);
            if (!too_long(line_end) &&
                !takes_replacement(line, i - line_start, utf8, line_start < next_level_at)) {
                why = "line " + std::to_string(line_number) +
                      " holds a non-standard pattern whose START,COUNT or TEXT before its = does not lie "
                      "within its letters";
                return false;
            }
        }
        if (kind == digit_byte) {
            any_pattern = true;
            kinds = byte_kinds_after_digit.kind;
        }
        const std::size_t length = utf8 && kind == high_byte ? pattern_utf8_length(bytes, i, size) : 1;
        if (length == 0) {
            return wrong_byte(i, " is not UTF-8");
        }
        i += length;
    }
    if (line_start < size && (too_long(size) || empty_string(size, false))) {
        return false;
    }
    if (!any_pattern) {
        why = "it holds no patterns";
        return false;
    }
    if (const std::size_t repeated = repeated_no_hyphen_line(bytes); repeated != 0) {
        why =
            "line " + std::to_string(repeated) +
            " is a second NOHYPHEN line in its level (libhyphen would lose the first; list them on one line)";
        return false;
    }
    return true;
}

bool open_pattern_file(const vpc::Machine& machine, const std::string& name, vpc::HostFd& opened,
                       std::string& why) {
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
    return true;
}

bool read_pattern_file(const vpc::Machine& machine, const std::string& name, std::string& bytes,
                       std::string& why, uint16_t* stands) {
    vpc::HostFd opened;
    if (!open_pattern_file(machine, name, opened, why)) {
        return refuse(stands, exchange::patterns_missing);
    }
    return read_checked(opened.get(), bytes, why, stands);
}

bool read_chosen_pattern_file(const std::string& path, std::string& bytes, std::string& why,
                              uint16_t* stands) {
    const vpc::HostFd opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.valid()) {
        why = "no such file";
        return refuse(stands, exchange::patterns_missing);
    }
    return read_checked(opened.get(), bytes, why, stands);
}

bool read_pattern_descriptor(int fd, std::string& bytes, std::string& why, uint16_t* stands) {
    return read_checked(fd, bytes, why, stands);
}

}  // namespace components
