// Opening a file along the search path: the name as given, then each
// directory of the variable named by the name's extension in upper case,
// then each directory of PATH. Entries are separated by ";" and taken as
// they stand; the first empty entry ends a variable's walk. Entries and
// joined names too long for the working strings are passed over, never
// cut, so no other file than the one named can be opened.
//
// Reaches DOS through the run-time's file open (INT 21h 3Dh) and reads the
// process environment; changes neither.
#include "messages/messages.h"
#include "platform/platform.h"

namespace silbora {

namespace {

constexpr char backslash = '\\';
constexpr char slash = '/';
constexpr char colon = ':';
constexpr char period = '.';
constexpr char separator = ';';
constexpr char equals = '=';
constexpr std::size_t max_extension = 3;
constexpr std::size_t variable_size = 5;    // "PATH" or an extension, and the terminator
constexpr std::size_t directory_size = 64;  // 63 characters and the terminator
constexpr std::size_t joined_size = 64;
// long enough for any variable name of ours, its "=" and the terminator
constexpr uint16_t entry_name_size = variable_size + 2;
// the value is read here when the heap cannot hold the whole entry
constexpr uint16_t fallback_entry_size = 256;
constexpr int16_t not_opened = -1;
constexpr const char* path_variable = "PATH";

// The working strings of one call.
struct SearchState {
    const char* name;
    uint8_t mode;
    char variable[variable_size];
    char directory[directory_size];
    char joined[joined_size];
};

bool ends_a_directory(char c) { return c == backslash || c == slash || c == colon; }

// The list variable for name: its extension (up to 3 characters) in upper
// case, or PATH when it has none.
void choose_variable(SearchState& s) {
    const std::size_t length = platform::string_length(s.name);
    std::size_t at = length;
    while (at > 0) {
        const char c = s.name[at - 1];
        if (ends_a_directory(c)) {
            break;
        }
        if (c == period) {
            std::size_t n = 0;
            while (n < max_extension && s.name[at + n] != '\0') {
                char e = s.name[at + n];
                if (e >= 'a' && e <= 'z') {
                    e = static_cast<char>(e - 'a' + 'A');
                }
                s.variable[n] = e;
                ++n;
            }
            if (n > 0) {
                s.variable[n] = '\0';
                return;
            }
            break;
        }
        --at;
    }
    platform::copy_string(s.variable, path_variable, sizeof s.variable);
}

// Tries directory (length characters) joined with the name.
int16_t try_directory(SearchState& s, const char* directory, std::size_t length) {
    if (length >= sizeof s.directory) {
        return not_opened;
    }
    platform::copy_bytes(s.directory, directory, length);
    s.directory[length] = '\0';
    const bool needs_backslash = !ends_a_directory(s.directory[length - 1]);
    const std::size_t joined_length = length + (needs_backslash ? 1 : 0) + platform::string_length(s.name);
    if (joined_length >= sizeof s.joined) {
        return not_opened;
    }
    platform::copy_bytes(s.joined, s.directory, length);
    std::size_t at = length;
    if (needs_backslash) {
        s.joined[at++] = backslash;
    }
    platform::copy_string(s.joined + at, s.name, sizeof s.joined - at);
    return platform::file_open(s.joined, s.mode);
}

// Walks the directories of value (length characters, of which the first
// usable are complete; a value read cut short ends before its last,
// possibly cut, entry).
int16_t walk_value(SearchState& s, const char* value, std::size_t length, bool cut) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < length && value[end] != separator) {
            ++end;
        }
        if (end == start) {
            return not_opened;  // an empty entry ends the walk
        }
        if (cut && end == length) {
            return not_opened;  // the entry may go on past what was read
        }
        const int16_t handle = try_directory(s, value + start, end - start);
        if (handle >= 0) {
            return handle;
        }
        if (end == length) {
            return not_opened;
        }
        start = end + 1;
    }
}

// Finds the variable in the environment and walks its value.
int16_t walk_variable(SearchState& s) {
    const std::size_t name_length = platform::string_length(s.variable);
    char entry_name[entry_name_size];
    for (uint16_t index = 0;; ++index) {
        const int16_t full = platform::environment_entry(index, entry_name, sizeof entry_name);
        if (full < 0) {
            return not_opened;  // not set: nothing to walk
        }
        if (static_cast<std::size_t>(full) <= name_length ||
            platform::compare_bytes(entry_name, s.variable, name_length) != 0 ||
            entry_name[name_length] != equals) {
            continue;
        }
        const auto entry_length = static_cast<uint16_t>(full);
        const std::size_t value_start = name_length + 1;
        auto* whole = static_cast<char*>(platform::heap_allocate(entry_length + 1u));
        if (whole != nullptr) {
            platform::environment_entry(index, whole, static_cast<uint16_t>(entry_length + 1u));
            const int16_t handle = walk_value(s, whole + value_start, entry_length - value_start, false);
            platform::heap_release(whole);
            return handle;
        }
        char part[fallback_entry_size];
        platform::environment_entry(index, part, sizeof part);
        const std::size_t read = platform::string_length(part);
        return walk_value(s, part + value_start, read - value_start, read < entry_length);
    }
}

}  // namespace

int16_t open_on_path(const char* name, uint8_t mode) {
    const uint16_t error_on_entry = platform::last_error();
    const int16_t direct = platform::file_open(name, mode);
    if (direct >= 0) {
        return direct;
    }
    if (name[0] == backslash || name[0] == slash || (name[0] != '\0' && name[1] == colon)) {
        return not_opened;  // a name with its own root or drive
    }
    SearchState s{};
    s.name = name;
    s.mode = mode;
    choose_variable(s);
    for (;;) {
        const int16_t handle = walk_variable(s);
        if (handle >= 0) {
            platform::set_last_error(error_on_entry);
            return handle;
        }
        if (platform::compare_strings(s.variable, path_variable) == 0) {
            return not_opened;
        }
        platform::copy_string(s.variable, path_variable, sizeof s.variable);
    }
}

}  // namespace silbora
