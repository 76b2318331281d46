// Compiled pattern files: written from the dictionary libhyphen loaded,
// read back into the same records (hyphen.h declares them) in a few
// allocations a level. Layout (native byte order, this machine's own):
//   header (64 bytes): magic, version, the key (two 64-bit hashes of the
//   pattern file's bytes) and its size, the body's size and checksum;
//   body: the level count, then for each level its limits, utf8 flag,
//   character set name, no-hyphen list, and its states, transitions and
//   strings (matches and replacement texts) as three flat arrays (a
//   state's transitions follow those of the state before it), then its
//   non-standard patterns: a record for each state that has one, in the
//   states' order (the state, its text, libhyphen's index and cut). To add
//   a field: add it to write_level and read_level, check it there, and
//   raise format_version.
#include "components/module/pattern_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "components/module/pattern_rules.h"
#include "components/module/word_points.h"
#include "host/read_fd.h"
#include "vpc/dos_files.h"

namespace components {

namespace {

constexpr char magic[8] = {'S', 'I', 'L', 'B', 'P', 'A', 'T', '\x1a'};
constexpr uint32_t format_version = 2;
constexpr std::size_t header_size = 64;
constexpr uint32_t libhyphen_levels = 2;  // its load makes two, a first and the file's
constexpr uint32_t no_match = 0xFFFFFFFFu;
constexpr std::size_t state_record = 12;      // match offset, fallback, transition count
constexpr std::size_t trans_record = 5;       // character, new state
constexpr std::size_t repl_record = 10;       // state, text, index, cut
constexpr std::size_t longest_pattern = 100;  // libhyphen reads lines in pieces of 100
constexpr std::size_t cache_growth = 64;      // a compiled form is at most this many times its source
constexpr std::size_t cache_slack = std::size_t{1} << 20;
constexpr mode_t folder_mode = 0700;
constexpr mode_t file_mode = 0600;
constexpr const char* folder_name = "silbora";
constexpr const char* file_suffix = ".pat";

constexpr uint64_t key_seed_a = 0x9E3779B97F4A7C15ull;
constexpr uint64_t key_seed_b = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t body_seed = 0x165667B19E3779F9ull;

// A 64-bit hash of bytes, eight at a time (for keys and checksums, not
// against an attacker: every index is checked as well).
uint64_t hash_bytes(const char* data, std::size_t size, uint64_t seed) {
    constexpr uint64_t multiplier = 0x9FB21C651E98DF25ull;
    uint64_t h = seed ^ (size * multiplier);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * multiplier;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    h = (h ^ tail) * multiplier;
    h ^= h >> 32;
    h *= multiplier;
    return h ^ (h >> 29);
}

struct Key {
    uint64_t a;
    uint64_t b;
};
Key key_of(const std::string& source) {
    return {hash_bytes(source.data(), source.size(), key_seed_a),
            hash_bytes(source.data(), source.size(), key_seed_b)};
}

template <typename T>
void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads from a body, never past its end.
struct Cursor {
    const char* at;
    std::size_t left;
    template <typename T>
    bool get(T& value) {
        if (left < sizeof value) {
            return false;
        }
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        left -= sizeof value;
        return true;
    }
    const char* take(std::size_t size) {
        if (left < size) {
            return nullptr;
        }
        const char* start = at;
        at += size;
        left -= size;
        return start;
    }
};

// The length of the no-hyphen list: libhyphen counts its commas, so it
// holds one terminated string more than the count.
std::size_t nohyphen_bytes(const HyphenDict& level) {
    if (level.nohyphen == nullptr || level.nohyphenl < 0) {
        return 0;
    }
    std::size_t size = 0;
    for (int i = 0; i <= level.nohyphenl; ++i) {
        size += std::strlen(level.nohyphen + size) + 1;
    }
    return size;
}

bool write_level(std::string& out, const HyphenDict& level) {
    put<int8_t>(out, static_cast<int8_t>(level.lhmin));
    put<int8_t>(out, static_cast<int8_t>(level.rhmin));
    put<int8_t>(out, static_cast<int8_t>(level.clhmin));
    put<int8_t>(out, static_cast<int8_t>(level.crhmin));
    put<uint8_t>(out, level.utf8 != 0 ? 1 : 0);
    char cset[MAX_NAME]{};
    std::strncpy(cset, level.cset, MAX_NAME - 1);
    out.append(cset, MAX_NAME);
    const std::size_t nohyphen = nohyphen_bytes(level);
    put<uint32_t>(out, nohyphen == 0 ? 0 : static_cast<uint32_t>(level.nohyphenl));
    put<uint32_t>(out, static_cast<uint32_t>(nohyphen));
    uint64_t trans = 0;
    std::string arena;
    std::string states;
    std::string repls;
    uint32_t repl_count = 0;
    for (int i = 0; i < level.num_states; ++i) {
        const HyphenState& state = level.states[i];
        if (state.num_trans < 0) {
            return false;
        }
        trans += static_cast<uint64_t>(state.num_trans);
        uint32_t match = no_match;
        if (state.match != nullptr) {
            match = static_cast<uint32_t>(arena.size());
            arena.append(state.match, std::strlen(state.match) + 1);
        }
        put<uint32_t>(states, match);
        put<int32_t>(states, state.fallback_state);
        put<uint32_t>(states, static_cast<uint32_t>(state.num_trans));
        if (state.repl != nullptr) {
            put<uint32_t>(repls, static_cast<uint32_t>(i));
            put<uint32_t>(repls, static_cast<uint32_t>(arena.size()));
            put<int8_t>(repls, state.replindex);
            put<int8_t>(repls, state.replcut);
            arena.append(state.repl, std::strlen(state.repl) + 1);
            ++repl_count;
        }
    }
    put<uint32_t>(out, static_cast<uint32_t>(level.num_states));
    put<uint32_t>(out, static_cast<uint32_t>(trans));
    put<uint32_t>(out, static_cast<uint32_t>(arena.size()));
    out.append(level.nohyphen != nullptr ? level.nohyphen : "", nohyphen);
    out += states;
    for (int i = 0; i < level.num_states; ++i) {
        const HyphenState& state = level.states[i];
        for (int t = 0; t < state.num_trans; ++t) {
            put<uint8_t>(out, static_cast<uint8_t>(state.trans[t].ch));
            put<int32_t>(out, state.trans[t].new_state);
        }
    }
    out += arena;
    put<uint32_t>(out, repl_count);
    out += repls;
    return true;
}

// One level as load_compiled_patterns allocates it; dict comes first, so
// that a level is found from its dictionary.
struct Level {
    HyphenDict dict;
    HyphenTrans* trans;
    char* arena;
};
static_assert(offsetof(Level, dict) == 0);

// The letters of state (the path to it from the root).
std::string letters_of(uint32_t state, const std::vector<uint32_t>& depth,
                       const std::vector<uint32_t>& parent, const std::vector<char>& last_letter) {
    std::string letters(depth[state], '\0');
    for (uint32_t at = state, k = 0; k < depth[state]; at = parent[at], ++k) {
        letters[depth[state] - 1 - k] = last_letter[at];
    }
    return letters;
}

void free_level(Level* level) {
    std::free(level->dict.states);
    std::free(level->dict.nohyphen);
    std::free(level->trans);
    std::free(level->arena);
    std::free(level);
}

// START and COUNT (characters, from 1, as a pattern file gives them) of a
// replacement that libhyphen keeps as bytes in letters (index from after a
// leading word edge, cut); false when they are no characters' bounds.
bool replacement_characters(std::string_view letters, bool utf8, int index, int cut, long& start,
                            long& count) {
    if (!utf8) {
        start = index + 1L;
        count = cut;
        return true;
    }
    const std::size_t edge = letters.front() == pattern_word_edge ? 1 : 0;
    const auto starts_character = [&](std::size_t at) {
        return at == letters.size() || (static_cast<uint8_t>(letters[at]) & 0xC0) != 0x80;
    };
    if (index < 0 || cut < 1 ||
        edge + static_cast<std::size_t>(index) + static_cast<std::size_t>(cut) > letters.size()) {
        return false;
    }
    const std::size_t from = edge + static_cast<std::size_t>(index);
    const std::size_t to = from + static_cast<std::size_t>(cut);
    if (!starts_character(from) || !starts_character(to)) {
        return false;
    }
    start = 1;
    for (std::size_t at = edge; at < from; ++at) {
        start += starts_character(at) ? 1 : 0;
    }
    count = 0;
    for (std::size_t at = from; at < to; ++at) {
        count += starts_character(at) ? 1 : 0;
    }
    return true;
}

// Whether the non-standard pattern of state (its letters the path from the
// root) is one a checked pattern file gives libhyphen: the same rule as the
// file's check, on the same letters, digits, START and COUNT, and a text a
// pattern line may hold; cuts_parts for a level with one below it.
bool sound_replacement(const HyphenState& state, std::string_view letters, bool utf8, bool cuts_parts) {
    // TEXT: what a line may hold, up to the comma before START
    const std::string text = state.repl;
    if (state.match == nullptr || letters.empty() || !pattern_line_bytes(text, utf8) ||
        text.find(',') != std::string::npos) {
        return false;
    }
    // libhyphen keeps a non-standard pattern's digits whole but the one
    // before a leading word edge
    const std::size_t edge = letters.front() == pattern_word_edge ? 1 : 0;
    const std::string_view match = state.match;
    if (match.size() != letters.size() + 1 - edge) {
        return false;
    }
    std::string digits(edge, '0');
    digits += match;
    if (punctuation_alone(letters) && digits.find_first_not_of('0') == std::string::npos) {
        return true;  // what follows a blank after such a pattern, taken as it is
    }
    long start = 0;
    long count = 0;
    const std::size_t text_break = text.find('=');
    return replacement_characters(letters, utf8, state.replindex, state.replcut, start, count) &&
           replacement_within_letters(
               {letters, digits, start, count, text_break == std::string::npos ? 0 : text_break, cuts_parts},
               utf8);
}

// Reads one level and checks it whole: null when anything is out of range.
// above_another: a level follows it.
Level* read_level(Cursor& in, bool above_another) {
    int8_t limits[4];
    uint8_t utf8 = 0;
    uint32_t nohyphen_count = 0;
    uint32_t nohyphen_size = 0;
    uint32_t state_count = 0;
    uint32_t trans_count = 0;
    uint32_t arena_size = 0;
    const char* cset = nullptr;
    if (!in.get(limits) || !in.get(utf8) || utf8 > 1 || (cset = in.take(MAX_NAME)) == nullptr ||
        std::memchr(cset, '\0', MAX_NAME) == nullptr || !in.get(nohyphen_count) || !in.get(nohyphen_size) ||
        !in.get(state_count) || !in.get(trans_count) || !in.get(arena_size)) {
        return nullptr;
    }
    // the encoding a pattern file's first line names, libhyphen's flag for
    // it, limits a pattern file may declare (libhyphen's own defaults are
    // smaller)
    const bool utf8_name = names_utf8(cset);
    if (!pattern_encoding_name(cset) || (utf8 != 0) != (std::strcmp(cset, "UTF-8") == 0)) {
        return nullptr;
    }
    for (const int8_t limit : limits) {
        if (limit > largest_declared_limit) {
            return nullptr;
        }
    }
    // a tree of states: one transition into each but the first
    if (state_count == 0 || trans_count != state_count - 1 || state_count > in.left / state_record ||
        trans_count > in.left / trans_record || (nohyphen_size == 0 && nohyphen_count != 0) ||
        (nohyphen_size > 0 && nohyphen_count >= nohyphen_size)) {
        return nullptr;
    }
    const char* nohyphen = in.take(nohyphen_size);
    const char* states = in.take(std::size_t{state_count} * state_record);
    const char* trans = in.take(std::size_t{trans_count} * trans_record);
    const char* arena = in.take(arena_size);
    uint32_t repl_count = 0;
    if (nohyphen == nullptr || states == nullptr || trans == nullptr || arena == nullptr ||
        !in.get(repl_count) || repl_count >= state_count || repl_count > in.left / repl_record) {
        return nullptr;
    }
    const char* repls = in.take(std::size_t{repl_count} * repl_record);
    // the no-hyphen strings: none of them empty (libhyphen would find an
    // empty one everywhere, past the word's end), each what a line may hold
    std::size_t nuls = 0;
    for (uint32_t i = 0, from = 0; i < nohyphen_size; ++i) {
        if (nohyphen[i] == '\0') {
            if (i == 0 || nohyphen[i - 1] == '\0' ||
                !pattern_line_bytes(std::string(nohyphen + from, i - from), utf8_name)) {
                return nullptr;
            }
            ++nuls;
            from = i + 1;
        }
    }
    if ((nohyphen_size > 0 && nuls != std::size_t{nohyphen_count} + 1) ||
        (nohyphen_size > 0 && nohyphen[nohyphen_size - 1] != '\0') ||
        (arena_size > 0 && arena[arena_size - 1] != '\0')) {
        return nullptr;
    }

    auto* level = static_cast<Level*>(std::calloc(1, sizeof(Level)));
    if (level == nullptr) {
        return nullptr;
    }
    HyphenDict& dict = level->dict;
    dict.states = static_cast<HyphenState*>(std::calloc(state_count, sizeof(HyphenState)));
    level->trans = static_cast<HyphenTrans*>(std::malloc((trans_count + 1) * sizeof(HyphenTrans)));
    level->arena = static_cast<char*>(std::malloc(arena_size + 1));
    if (nohyphen_size > 0) {
        dict.nohyphen = static_cast<char*>(std::malloc(nohyphen_size));
    }
    std::vector<uint32_t> depth(state_count, 0);
    std::vector<uint32_t> order;   // the states, root first, each after its parent
    std::vector<uint32_t> parent;  // and the transition into each: its letters
    std::vector<char> last_letter;
    if (dict.states == nullptr || level->trans == nullptr || level->arena == nullptr ||
        (nohyphen_size > 0 && dict.nohyphen == nullptr)) {
        free_level(level);
        return nullptr;
    }
    dict.lhmin = static_cast<char>(limits[0]);
    dict.rhmin = static_cast<char>(limits[1]);
    dict.clhmin = static_cast<char>(limits[2]);
    dict.crhmin = static_cast<char>(limits[3]);
    dict.utf8 = utf8;
    std::memcpy(dict.cset, cset, MAX_NAME);
    dict.nohyphenl = static_cast<int>(nohyphen_count);
    if (nohyphen_size > 0) {
        std::memcpy(dict.nohyphen, nohyphen, nohyphen_size);
    }
    std::memcpy(level->arena, arena, arena_size);
    dict.num_states = static_cast<int>(state_count);

    bool sound = true;
    uint64_t next_trans = 0;
    for (uint32_t i = 0; i < state_count && sound; ++i) {
        uint32_t match = 0;
        int32_t fallback = 0;
        uint32_t count = 0;
        const char* record = states + std::size_t{i} * state_record;
        std::memcpy(&match, record, 4);
        std::memcpy(&fallback, record + 4, 4);
        std::memcpy(&count, record + 8, 4);
        if (count > trans_count - next_trans || (match != no_match && match >= arena_size) ||
            fallback < (i == 0 ? -1 : 0) || (i == 0 && fallback != -1) ||
            (fallback >= 0 && static_cast<uint32_t>(fallback) >= state_count)) {
            sound = false;
            break;
        }
        HyphenState& state = dict.states[i];
        state.match = match == no_match ? nullptr : level->arena + match;
        state.fallback_state = fallback;
        state.num_trans = static_cast<int>(count);
        state.trans = level->trans + next_trans;
        for (uint32_t t = 0; t < count; ++t) {
            const char* at = trans + (next_trans + t) * trans_record;
            int32_t target = 0;
            std::memcpy(&target, at + 1, 4);
            sound = sound && pattern_letter_byte(static_cast<uint8_t>(at[0]));
            state.trans[t].ch = at[0];
            state.trans[t].new_state = target;
        }
        next_trans += count;
    }
    sound = sound && next_trans == trans_count;
    // walk the tree from the root: each state reached once, at one depth
    if (sound) {
        std::vector<bool> seen(state_count, false);
        order.reserve(state_count);
        parent.assign(state_count, 0);
        last_letter.assign(state_count, '\0');
        order.push_back(0);
        seen[0] = true;
        for (std::size_t k = 0; k < order.size() && sound; ++k) {
            const HyphenState& state = dict.states[order[k]];
            for (int t = 0; t < state.num_trans; ++t) {
                const int32_t target = state.trans[t].new_state;
                if (target <= 0 || static_cast<uint32_t>(target) >= state_count || seen[target]) {
                    sound = false;
                    break;
                }
                seen[target] = true;
                depth[target] = depth[order[k]] + 1;
                parent[target] = order[k];
                last_letter[target] = state.trans[t].ch;
                order.push_back(static_cast<uint32_t>(target));
            }
        }
        sound = sound && order.size() == state_count;
    }
    // a fallback lies nearer the root (the walk ends), a match is digits
    // no longer than its state's depth allows, a pattern no longer than a
    // line (its letters may end inside a UTF-8 character, as the piece after
    // the first 99 bytes of a long comment does, which libhyphen reads as a
    // line of its own)
    for (uint32_t i = 0; i < state_count && sound; ++i) {
        const HyphenState& state = dict.states[i];
        if ((i > 0 && depth[state.fallback_state] >= depth[i]) || depth[i] > longest_pattern) {
            sound = false;
        }
        if (sound && state.match != nullptr) {
            const std::size_t length = std::strlen(state.match);
            sound = length <= std::size_t{depth[i]} + 1 && std::strspn(state.match, "0123456789") == length;
        }
    }
    // the non-standard patterns, each state's once, in order
    uint32_t after = 0;
    for (uint32_t r = 0; r < repl_count && sound; ++r) {
        uint32_t index = 0;
        uint32_t text = 0;
        int8_t replindex = 0;
        int8_t replcut = 0;
        const char* record = repls + std::size_t{r} * repl_record;
        std::memcpy(&index, record, 4);
        std::memcpy(&text, record + 4, 4);
        std::memcpy(&replindex, record + 8, 1);
        std::memcpy(&replcut, record + 9, 1);
        if (index <= after || index >= state_count || text >= arena_size || depth[index] > longest_pattern) {
            sound = false;
            break;
        }
        after = index;
        HyphenState& state = dict.states[index];
        state.repl = level->arena + text;
        state.replindex = replindex;
        state.replcut = replcut;
        sound =
            sound_replacement(state, letters_of(index, depth, parent, last_letter), utf8 != 0, above_another);
    }
    if (!sound) {
        free_level(level);
        return nullptr;
    }
    return level;
}

std::string cache_file(const std::string& folder, const Key& key) {
    static const char digits[] = "0123456789abcdef";
    std::string name = folder + "/";
    for (const uint64_t part : {key.a, key.b}) {
        for (int shift = 60; shift >= 0; shift -= 4) {
            name += digits[(part >> shift) & 0xF];
        }
    }
    return name + file_suffix;
}

// Creates path as a folder of mode (an existing one is taken as it is).
bool make_folder(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) == 0) {
        return true;
    }
    struct stat info {};
    return errno == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            return false;  // an interrupted write is not retried
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string pattern_cache_folder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/" + folder_name;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/" + folder_name;
    }
    return {};
}

std::string compile_patterns(const HyphenDict& patterns, const std::string& source) {
    std::string body;
    uint32_t levels = 0;
    for (const HyphenDict* level = &patterns; level != nullptr; level = level->nextlevel) {
        ++levels;
    }
    if (levels != libhyphen_levels) {
        return {};
    }
    put<uint32_t>(body, levels);
    for (const HyphenDict* level = &patterns; level != nullptr; level = level->nextlevel) {
        if (!write_level(body, *level)) {
            return {};
        }
    }
    const Key key = key_of(source);
    std::string out(magic, sizeof magic);
    put<uint32_t>(out, format_version);
    put<uint32_t>(out, static_cast<uint32_t>(header_size));
    put<uint64_t>(out, key.a);
    put<uint64_t>(out, key.b);
    put<uint64_t>(out, source.size());
    put<uint64_t>(out, body.size());
    put<uint64_t>(out, hash_bytes(body.data(), body.size(), body_seed));
    put<uint64_t>(out, 0);
    return out + body;
}

namespace {

// Whether header (a cache file's first bytes) is one of this format for
// source's bytes with a body of body_size bytes; checksum set from it.
bool header_fits(const char* header_bytes, std::size_t size_seen, const Key& wanted, std::size_t source_bytes,
                 uint64_t body_size_seen, uint64_t& checksum) {
    Cursor header{header_bytes, size_seen};
    const char* seen_magic = header.take(sizeof magic);
    uint32_t version = 0;
    uint32_t size = 0;
    Key key{};
    uint64_t source_size = 0;
    uint64_t body_size = 0;
    if (seen_magic == nullptr || std::memcmp(seen_magic, magic, sizeof magic) != 0 || !header.get(version) ||
        version != format_version || !header.get(size) || size != header_size || !header.get(key.a) ||
        !header.get(key.b) || !header.get(source_size) || !header.get(body_size) || !header.get(checksum) ||
        size_seen < header_size || body_size != body_size_seen || source_size != source_bytes) {
        return false;
    }
    return key.a == wanted.a && key.b == wanted.b;
}

// The cache file in folder for the source of that key, opened, when it is
// a regular file of the user's; info set.
vpc::HostFd open_cache_file(const std::string& folder, const Key& key, struct stat& info) {
    if (folder.empty()) {
        return vpc::HostFd{};
    }
    const std::string path = cache_file(folder, key);
    vpc::HostFd opened(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.valid() || fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != getuid()) {
        return vpc::HostFd{};
    }
    return opened;
}

// load_compiled_patterns for a source whose key is already known.
HyphenDict* load_compiled(const std::string& compiled, const Key& key, std::size_t source_bytes) {
    uint64_t checksum = 0;
    if (compiled.size() < header_size || !header_fits(compiled.data(), compiled.size(), key, source_bytes,
                                                      compiled.size() - header_size, checksum)) {
        return nullptr;
    }
    const std::size_t body_size = compiled.size() - header_size;
    const char* body = compiled.data() + header_size;
    if (hash_bytes(body, body_size, body_seed) != checksum) {
        return nullptr;
    }
    Cursor in{body, body_size};
    uint32_t levels = 0;
    if (!in.get(levels) || levels != libhyphen_levels) {
        return nullptr;
    }
    HyphenDict* first = nullptr;
    HyphenDict** link = &first;
    for (uint32_t i = 0; i < levels; ++i) {
        Level* level = read_level(in, i + 1 < levels);
        if (level == nullptr) {
            free_compiled_patterns(first);
            return nullptr;
        }
        *link = &level->dict;
        link = &level->dict.nextlevel;
        // one file, one encoding
        if (&level->dict != first && std::strcmp(level->dict.cset, first->cset) != 0) {
            free_compiled_patterns(first);
            return nullptr;
        }
    }
    if (in.left != 0) {
        free_compiled_patterns(first);
        return nullptr;
    }
    return first;
}

}  // namespace

HyphenDict* load_compiled_patterns(const std::string& compiled, const std::string& source) {
    return load_compiled(compiled, key_of(source), source.size());
}

void seal_compiled_patterns(std::string& compiled) {
    constexpr std::size_t checksum_at = 48;
    if (compiled.size() >= header_size) {
        const uint64_t checksum =
            hash_bytes(compiled.data() + header_size, compiled.size() - header_size, body_seed);
        std::memcpy(compiled.data() + checksum_at, &checksum, sizeof checksum);
    }
}

void free_compiled_patterns(HyphenDict* patterns) {
    while (patterns != nullptr) {
        HyphenDict* next = patterns->nextlevel;
        free_level(reinterpret_cast<Level*>(patterns));
        patterns = next;
    }
}

bool has_cached_patterns(const std::string& folder, const std::string& source) {
    struct stat info {};
    const Key key = key_of(source);
    const vpc::HostFd opened = open_cache_file(folder, key, info);
    char header[header_size];
    uint64_t checksum = 0;
    return opened.valid() && static_cast<std::size_t>(info.st_size) >= header_size &&
           pread(opened.get(), header, sizeof header, 0) == static_cast<ssize_t>(header_size) &&
           header_fits(header, header_size, key, source.size(),
                       static_cast<uint64_t>(info.st_size) - header_size, checksum);
}

HyphenDict* cached_patterns(const std::string& folder, const std::string& source) {
    struct stat info {};
    const Key key = key_of(source);
    const vpc::HostFd opened = open_cache_file(folder, key, info);
    if (!opened.valid()) {
        return nullptr;
    }
    const std::size_t limit = source.size() * cache_growth + cache_slack;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size) + host::read_chunk);
    int error = 0;
    if (host::read_to_end(opened.get(), bytes, error, limit) != host::ReadEnd::whole) {
        return nullptr;
    }
    return load_compiled(bytes, key, source.size());
}

bool keep_cached_patterns(const std::string& folder, const HyphenDict& patterns, const std::string& source) {
    if (folder.empty()) {
        return false;
    }
    const std::string compiled = compile_patterns(patterns, source);
    if (compiled.empty() || compiled.size() > source.size() * cache_growth + cache_slack) {
        return false;
    }
    // the cache's parent (~/.cache) too, when it is missing
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        make_folder(folder.substr(0, slash), folder_mode);
    }
    if (!make_folder(folder, folder_mode)) {
        return false;
    }
    const std::string path = cache_file(folder, key_of(source));
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    const vpc::HostFd out(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, file_mode));
    if (!out.valid()) {
        return false;
    }
    if (!write_all(out.get(), compiled) || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace components
