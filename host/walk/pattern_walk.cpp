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
    p.digits.push_back(0);
    std::size_t i = 0;
    for (; i < body.size() && static_cast<uint8_t>(body[i]) > ' '; ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') {
            p.digits.back() = static_cast<uint8_t>(c - '0');
        } else {
            p.letters.push_back(c);
            p.digits.push_back(0);
        }
    }
    p.text = std::string(line.substr(0, slash != std::string_view::npos ? line.find_first_of(" \t\r\n") : i));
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

// A pattern's letters found in a pass's text, from start to end (with it).
struct Hit {
    std::size_t start = 0;
    std::size_t end = 0;
    uint32_t pattern = 0;
};

struct Walker {
    const PatternSet& set;
    const Limits& limits;
    std::string_view word;
    WordWalk& out;
    // a pass's working storage, kept from pass to pass
    struct Storage {
        std::string text;  // ".part."
        std::vector<std::size_t> reach;
        std::vector<Hit> hits;
        std::vector<std::size_t> hits_before;  // by end: how many hits end before it
        std::vector<Hit> in_order;
        std::vector<uint8_t> applied;
        std::vector<uint8_t> liang;
    } kept;

    // Every pattern in ".part.", through the trie from each start: reach[s]
    // is the first byte the trie has no path to from s (text[s..reach[s])
    // is a prefix of some pattern), and the hits are in the order the
    // automaton meets them: by their end, the longest first.
    void find_patterns(const Trie& trie) {
        kept.reach.assign(kept.text.size(), 0);
        kept.hits.clear();
        for (std::size_t s = 0; s < kept.text.size(); ++s) {
            uint32_t node = 0;
            std::size_t e = s;
            for (; e < kept.text.size(); ++e) {
                node = trie.child(node, byte_of(kept.text[e]));
                if (node == Trie::none) {
                    break;
                }
                if (trie.pattern[node] != Trie::none) {
                    kept.hits.push_back(Hit{s, e, trie.pattern[node]});
                }
            }
            kept.reach[s] = e;
        }
        // sorted by end, stably (the hits of one end come by their start)
        kept.hits_before.assign(kept.text.size() + 1, 0);
        for (const Hit& h : kept.hits) {
            ++kept.hits_before[h.end + 1];
        }
        for (std::size_t e = 1; e <= kept.text.size(); ++e) {
            kept.hits_before[e] += kept.hits_before[e - 1];
        }
        kept.in_order.resize(kept.hits.size());
        for (const Hit& h : kept.hits) {
            kept.in_order[kept.hits_before[h.end]++] = h;
        }
    }

    // One pass of one level over the part from..from+length: its step
    // recorded, its gaps returned.
    std::vector<uint8_t> pass(std::size_t level_index, std::size_t from, std::size_t length, int depth) {
        const Level& level = set.levels[level_index];
        kept.text.assign(1, edge);
        for (std::size_t i = 0; i < length; ++i) {
            const char c = word[from + i];
            kept.text.push_back(c >= '0' && c <= '9' ? edge : c);
        }
        kept.text.push_back(edge);
        Step step;
        step.level = level_index;
        step.from = from;
        step.length = length;
        step.depth = depth;
        kept.applied.assign(kept.text.size() + 1, 0);
        kept.liang.assign(kept.text.size() + 1, 0);
        find_patterns(level.trie);
        std::size_t state_start = 0;  // where the automaton's state begins
        std::size_t next = 0;         // in in_order
        for (std::size_t end = 0; end < kept.text.size(); ++end) {
            // the automaton's state: the longest tail that begins a pattern
            // (its start only moves on: a start the trie cannot take to
            // this end cannot take it further either)
            while (state_start <= end && kept.reach[state_start] <= end) {
                ++state_start;
            }
            const std::size_t state = state_start <= end ? end + 1 - state_start : 0;
            for (; next < kept.in_order.size() && kept.in_order[next].end == end; ++next) {
                const Hit& hit = kept.in_order[next];
                Match m;
                m.pattern = hit.pattern;
                m.start = hit.start;
                m.applied = end + 1 - hit.start == state;
                if (!m.applied) {
                    m.hiding = kept.text.substr(end + 1 - state, state);
                }
                const Pattern& p = level.patterns[m.pattern];
                for (std::size_t k = 0; k < p.digits.size(); ++k) {
                    uint8_t& all = kept.liang[m.start + k];
                    all = std::max(all, p.digits[k]);
                    if (m.applied) {
                        uint8_t& mine = kept.applied[m.start + k];
                        mine = std::max(mine, p.digits[k]);
                    }
                }
                step.matches.push_back(std::move(m));
            }
        }
        // the gap after the part's byte i lies before text[i + 2]; none after the last
        step.applied.assign(length, 0);
        step.liang.assign(length, 0);
        for (std::size_t i = 0; i + 1 < length; ++i) {
            step.applied[i] = kept.applied[i + 2];
            step.liang[i] = kept.liang[i + 2];
        }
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
    const std::size_t mask = edges.size() - 1;
    for (std::size_t slot = edge_slot(from, byte, mask);; slot = (slot + 1) & mask) {
        const Edge& e = edges[slot];
        if (e.child == 0) {
            return none;
        }
        if (e.from == from && e.byte == byte) {
            return e.child;
        }
    }
}

uint32_t Trie::add_child(uint32_t from, uint8_t byte) {
    const uint32_t found = child(from, byte);
    if (found != none) {
        return found;
    }
    constexpr std::size_t first_edges = 16;
    const auto made = static_cast<uint32_t>(pattern.size());
    pattern.push_back(none);
    // at most half the slots in use (one edge a node but the first)
    if (2 * static_cast<std::size_t>(made) > edges.size()) {
        std::vector<Edge> old = std::move(edges);
        edges.assign(std::max(first_edges, 2 * old.size()), Edge{});
        for (const Edge& e : old) {
            if (e.child != 0) {
                std::size_t slot = edge_slot(e.from, e.byte, edges.size() - 1);
                while (edges[slot].child != 0) {
                    slot = (slot + 1) & (edges.size() - 1);
                }
                edges[slot] = e;
            }
        }
    }
    std::size_t slot = edge_slot(from, byte, edges.size() - 1);
    while (edges[slot].child != 0) {
        slot = (slot + 1) & (edges.size() - 1);
    }
    edges[slot] = Edge{from, made, byte};
    return made;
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
