// The walk of a word through a pattern file (see pattern_walk.h).
#include "host/pattern_walk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace host::walk {

namespace {

constexpr std::size_t line_limit = 99;  // libhyphen reads lines into 100 bytes
constexpr char comment_mark = '%';
constexpr char edge = '.';
constexpr char replacement_mark = '/';
constexpr char field_mark = ',';
constexpr int default_limit = 2;  // libhyphen's, for a limit of 0

constexpr std::string_view next_level_keyword = "NEXTLEVEL";
constexpr std::string_view nohyphen_keyword = "NOHYPHEN";
// keywords whose values the caller's limits replace
constexpr std::string_view limit_keywords[] = {"LEFTHYPHENMIN", "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
                                               "COMPOUNDRIGHTHYPHENMIN"};

bool is_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

uint8_t byte_of(char c) { return static_cast<uint8_t>(c); }

// Where the edge from a node for a byte is looked for first.
std::size_t edge_slot(uint32_t from, uint8_t byte, std::size_t mask) {
    constexpr uint64_t mix = 0x9E3779B97F4A7C15ULL;  // Fibonacci hashing
    constexpr int high_half = 32;
    return static_cast<std::size_t>(((uint64_t{from} << CHAR_BIT | byte) * mix) >> high_half) & mask;
}

void add_pattern(Level& level, Pattern pattern) {
    if (pattern.letters.empty()) {
        return;
    }
    uint32_t node = 0;
    for (const char c : pattern.letters) {
        node = level.trie.add_child(node, byte_of(c));
    }
    uint32_t& held = level.trie.pattern[node];
    if (held != Trie::none) {
        level.patterns[held] = std::move(pattern);  // the last one given holds
        return;
    }
    held = static_cast<uint32_t>(level.patterns.size());
    level.patterns.push_back(std::move(pattern));
}

// One line of a level, with its line end as read (libhyphen drops the
// last byte of NOHYPHEN's list, the line feed when there is one).
void read_line(Level& level, std::string_view line, std::size_t number) {
    for (std::string_view keyword : limit_keywords) {
        if (starts_with(line, keyword)) {
            return;
        }
    }
    if (starts_with(line, nohyphen_keyword)) {
        std::string_view rest = line.substr(nohyphen_keyword.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        if (!rest.empty()) {
            rest.remove_suffix(1);
        }
        level.nohyphen.clear();
        std::size_t start = 0;
        for (std::size_t i = 1; i <= rest.size(); ++i) {
            if (i == rest.size() || rest[i] == field_mark) {
                if (i > start) {
                    level.nohyphen.emplace_back(rest.substr(start, i - start));
                }
                start = i + 1;
            }
        }
        return;
    }
    Pattern p;
    p.line = number;
    std::string_view body = line;
    const std::size_t slash = line.find(replacement_mark);
    if (slash != std::string_view::npos) {
        body = line.substr(0, slash);
        std::string_view rest = line.substr(slash + 1);
        while (!rest.empty() && static_cast<uint8_t>(rest.back()) <= ' ') {
            rest.remove_suffix(1);
        }
        const std::size_t first = rest.find(field_mark);
        p.replacement = std::string(rest.substr(0, first));
        if (first != std::string_view::npos) {
            const std::size_t second = rest.find(field_mark, first + 1);
            if (second != std::string_view::npos) {
                p.replace_from = std::atoi(std::string(rest.substr(first + 1, second - first - 1)).c_str());
                p.replace_count = std::atoi(std::string(rest.substr(second + 1)).c_str());
            }
        }
    }
    // the letters and digits gathered by pointer, then kept in one step each
    // (a line holds at most line_limit bytes)
    char letters[line_limit];
    uint8_t digits[line_limit + 1];
    char* letter = letters;
    uint8_t* digit = digits;
    *digit = 0;
    const char* c = body.data();
    for (; c != body.data() + body.size() && static_cast<uint8_t>(*c) > ' '; ++c) {
        if (*c >= '0' && *c <= '9') {
            *digit = static_cast<uint8_t>(*c - '0');
        } else {
            *letter++ = *c;
            *++digit = 0;
        }
    }
    p.letters.assign(letters, letter);
    p.digits.assign(digits, digit + 1);
    const auto read = static_cast<std::size_t>(c - body.data());
    p.text =
        std::string(line.substr(0, slash != std::string_view::npos ? line.find_first_of(" \t\r\n") : read));
    add_pattern(level, std::move(p));
}

Level built_in_level(bool utf8) {
    Level level;
    level.built_in = true;
    read_line(level, utf8 ? "NOHYPHEN ',\xe2\x80\x93,\xe2\x80\x99,-\n" : "NOHYPHEN ',-\n", 0);
    read_line(level, "1-1", 0);
    read_line(level, "1'1", 0);
    if (utf8) {
        read_line(level,
                  "1\xe2\x80\x93"
                  "1",
                  0);
        read_line(level,
                  "1\xe2\x80\x99"
                  "1",
                  0);
    }
    return level;
}

// The value of the gaps after the first n characters of part set to 0,
// odd ones noted as removed for why.
void clear_from_left(bool utf8, std::string_view part, std::size_t from, std::vector<uint8_t>& gap, int limit,
                     Removal why, std::vector<Removed>& removed) {
    std::size_t j = 0;
    for (int counted = 1; counted < limit && j < part.size(); ++counted) {
        do {
            if ((gap[j] & 1) != 0) {
                removed.push_back(Removed{from + j, why, {}});
            }
            gap[j] = 0;
            ++j;
        } while (utf8 && j < part.size() && is_continuation(static_cast<uint8_t>(part[j])));
    }
}

void clear_from_right(bool utf8, std::string_view part, std::size_t from, std::vector<uint8_t>& gap,
                      int limit, Removal why, std::vector<Removed>& removed) {
    int counted = 0;
    for (std::size_t j = part.size(); j-- > 1 && counted < limit;) {
        if ((gap[j] & 1) != 0) {
            removed.push_back(Removed{from + j, why, {}});
        }
        gap[j] = 0;
        if (!utf8 || !is_continuation(static_cast<uint8_t>(part[j]))) {
            ++counted;
        }
    }
}

struct Walker {
    const PatternSet& set;
    const Limits& limits;
    std::string_view word;
    WordWalk& out;
    // a pass's working storage, kept from pass to pass
    struct Storage {
        std::string text;  // ".part."
        std::vector<Match> matches;
        std::vector<uint8_t> applied;
        std::vector<uint8_t> liang;
    } kept;

    // One pass of one level over the part from..from+length: its step
    // recorded, its gaps returned.
    std::vector<uint8_t> pass(std::size_t level_index, std::size_t from, std::size_t length, int depth) {
        const Level& level = set.levels[level_index];
        const Trie& trie = level.trie;
        std::string& text = kept.text;
        // (loops by pointer in this pass: it runs for every part of every
        // word, and the fuzz target's coverage traces every comparison of
        // numbers, not of pointers)
        text.assign(length + 2, edge);
        const char* const part = word.data() + from;
        char* to = &text[1];
        for (const char* c = part; c != part + length; ++c, ++to) {
            *to = *c >= '0' && *c <= '9' ? edge : *c;
        }
        Step step;
        step.level = level_index;
        step.from = from;
        step.length = length;
        step.depth = depth;
        kept.applied.assign(text.size() + 1, 0);
        kept.liang.assign(text.size() + 1, 0);
        kept.matches.clear();
        uint32_t state = 0;  // the automaton's: the longest tail read that begins a pattern
        for (std::size_t end = 0; end < text.size(); ++end) {
            state = trie.step(state, byte_of(text[end]));
            // the patterns ending here, the longest first
            for (uint32_t node = trie.pattern[state] != Trie::none ? state : trie.next_match[state];
                 node != Trie::none; node = trie.next_match[node]) {
                Match m;
                m.pattern = trie.pattern[node];
                m.start = end + 1 - trie.depth[node];
                m.applied = node == state;
                if (!m.applied) {
                    m.hiding = text.substr(end + 1 - trie.depth[state], trie.depth[state]);
                }
                const Pattern& p = level.patterns[m.pattern];
                uint8_t* all = kept.liang.data() + m.start;
                uint8_t* mine = kept.applied.data() + m.start;
                for (const uint8_t digit : p.digits) {
                    *all = std::max(*all, digit);
                    ++all;
                    if (m.applied) {
                        *mine = std::max(*mine, digit);
                    }
                    ++mine;
                }
                kept.matches.push_back(std::move(m));
            }
        }
        step.matches = kept.matches;  // one block, however many
        // the gap after the part's byte i lies before text[i + 2]; none after the last
        step.applied.assign(kept.applied.begin() + 2,
                            kept.applied.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        step.liang.assign(kept.liang.begin() + 2,
                          kept.liang.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        step.applied.back() = 0;
        step.liang.back() = 0;
        out.steps.push_back(std::move(step));
        return out.steps.back().applied;
    }

    // A part from a level down: where the level has one below it, the part
    // is cut at its odd gaps and each piece taken again from this level; a
    // part without an odd gap goes down, and the compound limits keep its
    // points from the ends that are cuts.
    std::vector<uint8_t> hyphenate(std::size_t level_index, std::size_t from, std::size_t length, int depth,
                                   bool left_end, bool right_end) {
        const std::size_t step_index = out.steps.size();
        std::vector<uint8_t> gap = pass(level_index, from, length, depth);
        if (level_index + 1 >= set.levels.size()) {
            return gap;
        }
        std::size_t begin = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const bool odd = (gap[i] & 1) != 0;
            if (!odd && !(begin > 0 && i + 1 == length)) {
                continue;
            }
            out.steps[step_index].splits = true;
            if (i > begin) {
                const std::vector<uint8_t> piece =
                    hyphenate(level_index, from + begin, i - begin + 1, depth + 1,
                              begin > 0 ? false : left_end, odd ? false : right_end);
                // libhyphen takes the piece's gaps back but for its last
                // two: the cut itself and the gap before it keep this
                // level's digits
                std::copy(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(i - begin - 1),
                          gap.begin() + static_cast<std::ptrdiff_t>(begin));
                const std::size_t kept = i - 1;
                if ((piece[i - begin - 1] & 1) != 0 && (gap[kept] & 1) == 0) {
                    out.removed.push_back(Removed{from + kept, Removal::before_cut, {}});
                }
            }
            begin = i + 1;
        }
        if (begin == 0) {
            gap = hyphenate(level_index + 1, from, length, depth, left_end, right_end);
            const std::string_view piece = word.substr(from, length);
            if (!left_end) {
                clear_from_left(set.utf8, piece, from, gap, limits.compound_left, Removal::compound_left,
                                out.removed);
            }
            if (!right_end) {
                clear_from_right(set.utf8, piece, from, gap, limits.compound_right, Removal::compound_right,
                                 out.removed);
            }
        }
        return gap;
    }
};

}  // namespace

uint32_t Trie::child(uint32_t from, uint8_t byte) const {
    if (edges.empty()) {
        return none;
    }
    const Edge* const table = edges.data();
    const std::size_t mask = edges.size() - 1;
    for (std::size_t slot = edge_slot(from, byte, mask);; slot = (slot + 1) & mask) {
        const Edge& e = table[slot];
        if (e.child == 0) {
            return none;
        }
        if (e.from == from && e.byte == byte) {
            return e.child;
        }
    }
}

uint32_t Trie::add_child(uint32_t from, uint8_t byte) {
    constexpr std::size_t first_edges = 16;
    // at most half the slots in use, a new one counted (one edge a node but the root)
    if (2 * pattern.size() > edges.size()) {
        std::vector<Edge> old = std::move(edges);
        edges.assign(std::max(first_edges, 2 * old.size()), Edge{});
        Edge* const table = edges.data();
        const std::size_t mask = edges.size() - 1;
        for (const Edge& e : old) {
            if (e.child != 0) {
                std::size_t slot = edge_slot(e.from, e.byte, mask);
                while (table[slot].child != 0) {
                    slot = (slot + 1) & mask;
                }
                table[slot] = e;
            }
        }
    }
    Edge* const table = edges.data();
    const std::size_t mask = edges.size() - 1;
    std::size_t slot = edge_slot(from, byte, mask);
    for (; table[slot].child != 0; slot = (slot + 1) & mask) {
        if (table[slot].from == from && table[slot].byte == byte) {
            return table[slot].child;
        }
    }
    const auto made = static_cast<uint32_t>(pattern.size());
    pattern.push_back(none);
    depth.push_back(depth[from] + 1);
    table[slot] = Edge{from, made, byte};
    return made;
}

void Trie::link() {
    // each node's parent and byte, and the nodes by depth (a fallback is
    // shallower than its node)
    const std::size_t nodes = pattern.size();
    std::vector<uint32_t> parent(nodes, 0);
    std::vector<uint8_t> last(nodes, 0);
    root_step = {};
    for (const Edge& e : edges) {
        if (e.child != 0) {
            parent[e.child] = e.from;
            last[e.child] = e.byte;
            if (e.from == 0) {
                root_step[e.byte] = e.child;
            }
        }
    }
    std::vector<uint32_t> by_depth(nodes);
    std::vector<std::size_t> before(nodes + 1, 0);  // nodes shallower than each depth
    for (std::size_t n = 0; n < nodes; ++n) {
        ++before[depth[n] + 1];
    }
    for (std::size_t d = 1; d <= nodes; ++d) {
        before[d] += before[d - 1];
    }
    for (std::size_t n = 0; n < nodes; ++n) {
        by_depth[before[depth[n]]++] = static_cast<uint32_t>(n);
    }
    fallback.assign(nodes, 0);
    next_match.assign(nodes, none);
    for (const uint32_t n : by_depth) {
        if (depth[n] > 1) {
            // the parent's fallbacks, longest first, until one goes on by the byte
            for (uint32_t f = fallback[parent[n]];; f = fallback[f]) {
                const uint32_t c = f == 0 ? root_step[last[n]] : child(f, last[n]);
                if (c != none || f == 0) {
                    fallback[n] = c;
                    break;
                }
            }
        }
        if (n != 0) {
            const uint32_t f = fallback[n];
            next_match[n] = pattern[f] != none ? f : next_match[f];
        }
    }
}

uint32_t Trie::step(uint32_t state, uint8_t byte) const {
    for (; state != 0; state = fallback[state]) {
        const uint32_t c = child(state, byte);
        if (c != none) {
            return c;
        }
    }
    return root_step[byte];
}

PatternSet read_patterns(std::string_view text) {
    PatternSet set;
    std::size_t at = text.find('\n');
    set.encoding = std::string(text.substr(0, at));
    while (!set.encoding.empty() && (set.encoding.back() == '\r' || set.encoding.back() == '\n')) {
        set.encoding.pop_back();
    }
    set.utf8 = set.encoding == "UTF-8";
    at = at == std::string_view::npos ? text.size() : at + 1;
    std::vector<Level> read(1);
    std::size_t number = 1;
    read[0].first_line = 2;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;  // with its line feed
        const std::string_view line = text.substr(at, end - at);
        ++number;
        at = end;
        if (line.size() > line_limit) {
            continue;
        }
        if (starts_with(line, next_level_keyword)) {
            if (read.size() == 2) {
                break;  // libhyphen reads two levels and no more
            }
            read.emplace_back();
            read.back().first_line = number + 1;
            continue;
        }
        if (!line.empty() && line[0] != comment_mark) {
            read_line(read.back(), line, number);
        }
    }
    if (read.size() == 1) {
        set.levels.push_back(built_in_level(set.utf8));
    }
    for (Level& level : read) {
        set.levels.push_back(std::move(level));
    }
    for (Level& level : set.levels) {
        level.trie.link();
    }
    return set;
}

WordWalk walk_word(const PatternSet& set, std::string_view word, const Limits& limits) {
    WordWalk out;
    out.word = std::string(word);
    if (word.empty() || set.levels.empty()) {
        return out;
    }
    Walker walker{set, limits, out.word, out, {}};
    out.gap = walker.hyphenate(0, 0, word.size(), 0, true, true);
    clear_from_left(set.utf8, out.word, 0, out.gap, limits.left > 0 ? limits.left : default_limit,
                    Removal::left, out.removed);
    clear_from_right(set.utf8, out.word, 0, out.gap, limits.right > 0 ? limits.right : default_limit,
                     Removal::right, out.removed);
    // the first level's NOHYPHEN: no point just before or just after one of its strings
    for (const std::string& no : set.levels[0].nohyphen) {
        for (std::size_t at = out.word.find(no); at != std::string::npos; at = out.word.find(no, at + 1)) {
            for (const std::size_t g : {at + no.size() - 1, at - 1}) {
                if (g < out.gap.size()) {
                    if ((out.gap[g] & 1) != 0) {
                        out.removed.push_back(Removed{g, Removal::nohyphen, no});
                    }
                    out.gap[g] = 0;
                }
            }
        }
    }
    return out;
}

std::size_t character_at(const PatternSet& set, std::string_view word, std::size_t at) {
    if (!set.utf8) {
        return at;
    }
    std::size_t c = 0;
    for (std::size_t i = 1; i <= at && i < word.size(); ++i) {
        if (!is_continuation(static_cast<uint8_t>(word[i]))) {
            ++c;
        }
    }
    return c;
}

std::vector<bool> character_points(const PatternSet& set, const WordWalk& walk) {
    std::vector<bool> points;
    for (std::size_t i = 0; i < walk.word.size(); ++i) {
        const bool last_byte = i + 1 == walk.word.size() || !set.utf8 ||
                               !is_continuation(static_cast<uint8_t>(walk.word[i + 1]));
        if (last_byte) {
            points.push_back((walk.gap[i] & 1) != 0);
        }
    }
    if (!points.empty()) {
        points.back() = false;
    }
    return points;
}

}  // namespace host::walk
