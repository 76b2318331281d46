// Builds the prepared pattern file of the real-mode module from a .dic
// file of Liang patterns in any encoding (its first line names it):
// patterns in the words' code page (any of host/codepage.h's) in a sorted trie, in the
// layout that dos/engine/liang.h describes. Patterns with a character that
// the code page lacks (the ligatures, letters of other alphabets) can never
// match a word typed in it and are left out, but the letters before that
// character stay in the trie without digits: the engine's walk passes over
// a shorter pattern along them, as libhyphen's does. A non-standard pattern
// (PATTERN/TEXT,START,COUNT) goes in by its digits: the program's row shows
// the word as typed, so what TEXT would put in place is left to the host.
// A trie past the narrow layout's 16-bit indices goes in the wide one.
// After the pool comes the language record (contracts/prepared.h) that
// RESIDENT.COM reads. The code page's case folding (the host's table)
// follows the header: the engine folds words by it, so the module needs no
// table of its own.
#include "pattern_builder.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "contracts/prepared.h"
#include "engine/liang.h"
#include "host/codepage.h"
#include "host/iconv_text.h"
#include "host/language.h"

namespace pattern_builder {
namespace {

struct Node {
    std::map<uint8_t, int> children;
    std::vector<uint8_t> values;  // count, then (position, digit) pairs; empty for none
};

struct Trie {
    std::vector<Node> nodes{Node{}};

    void add(const std::string& letters, const std::vector<uint8_t>& values) {
        int at = 0;
        for (char ch : letters) {
            const auto c = static_cast<uint8_t>(ch);
            auto found = nodes[at].children.find(c);
            if (found == nodes[at].children.end()) {
                nodes.push_back(Node{});
                const int fresh = static_cast<int>(nodes.size()) - 1;
                nodes[at].children[c] = fresh;
                at = fresh;
            } else {
                at = found->second;
            }
        }
        nodes[at].values = values;
    }

    // letters as a path of the trie, the digits of a node already there kept
    void add_path(const std::string& letters) {
        int at = 0;
        for (char ch : letters) {
            const auto c = static_cast<uint8_t>(ch);
            const auto found = nodes[at].children.emplace(c, static_cast<int>(nodes.size()));
            if (found.second) {
                nodes.push_back(Node{});
            }
            at = found.first->second;
        }
    }
};

// The letters of a UTF-8 pattern up to its first character that page
// lacks, as page's bytes.
std::string held_letters(const std::string& utf8, const host::CodePage& page) {
    std::string letters;
    char32_t c = 0;
    uint8_t byte = 0;
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        length = host::decode_utf8(utf8, at, c);
        if (length == 0 || !host::to_code_page(c, page, byte)) {
            break;
        }
        if (c < '0' || c > '9') {
            letters.push_back(static_cast<char>(byte));
        }
    }
    return letters;
}

// A non-standard pattern: "PATTERN/TEXT,START,COUNT", the COUNT letters
// from the START-th (counted from 1, a word edge not counted) put in place
// by TEXT, whose '=' stands where the word is divided.
constexpr char replacement_mark = '/';
constexpr char replacement_break = '=';
constexpr char replacement_field = ',';

// A whole positive number, or 0.
int positive_number(const std::string& text) {
    constexpr std::size_t most_digits = 4;
    if (text.empty() || text.size() > most_digits) {
        return 0;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// What is wrong with the replacement after the slash in pattern; empty
// when nothing is. The letters are counted as characters of encoding.
std::string replacement_problem(const std::string& pattern, std::size_t slash, const std::string& encoding) {
    const std::string rest = pattern.substr(slash + 1);
    const std::size_t first = rest.find(replacement_field);
    const std::size_t second = first == std::string::npos ? first : rest.find(replacement_field, first + 1);
    if (second == std::string::npos || rest.find(replacement_field, second + 1) != std::string::npos) {
        return "a replacement is written TEXT,START,COUNT";
    }
    const std::string text = rest.substr(0, first);
    const std::size_t mark = text.find(replacement_break);
    if (mark == std::string::npos || text.find(replacement_break, mark + 1) != std::string::npos) {
        return "a replacement holds one '='";
    }
    const int start = positive_number(rest.substr(first + 1, second - first - 1));
    const int count = positive_number(rest.substr(second + 1));
    std::string utf8;
    std::size_t letters = 0;
    if (line_to_utf8(encoding, pattern.substr(0, slash), utf8)) {
        char32_t c = 0;
        for (std::size_t at = 0, length = 0; at < utf8.size(); at += length == 0 ? 1 : length) {
            length = host::decode_utf8(utf8, at, c);
            letters += (c < '0' || c > '9') && c != liang::word_edge ? 1 : 0;
        }
    }
    if (start == 0 || count == 0 || static_cast<std::size_t>(start + count - 1) > letters) {
        return "a replacement's START and COUNT must name letters of its pattern";
    }
    return "";
}

void put_word(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put_long(std::string& out, uint32_t value) {
    put_word(out, value & 0xFFFF);
    put_word(out, value >> 16);
}

// a node's index: 16 bits narrow, 24 bits wide
void put_index(std::string& out, unsigned value, bool wide) {
    put_word(out, value & 0xFFFF);
    if (wide) {
        out.push_back(static_cast<char>((value >> 16) & 0xFF));
    }
}

std::string upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The language record of the patterns at input, for code page page, and
// its limits (the declared ones, else the language's defaults), which the
// header carries too.
bool language_record(const std::string& input, const host::CodePage& page, std::string& record, int& left_min,
                     int& right_min, std::string& report) {
    namespace layout = contracts::prepared;
    host::LanguageFacts facts;
    if (!host::read_language(input, facts, report)) {
        return false;
    }
    const host::LanguageSettings settings = host::language_settings(facts, page);
    left_min = settings.min_before_hyphen;
    right_min = settings.min_after_hyphen;
    record.clear();
    put_word(record, static_cast<unsigned>(page.number));
    record.push_back(static_cast<char>(settings.min_before_hyphen));
    record.push_back(static_cast<char>(settings.min_after_hyphen));
    std::string characters(layout::characters_size, '\0');
    for (uint8_t c : settings.characters) {
        characters[c / 8] = static_cast<char>(characters[c / 8] | (1 << (c % 8)));
    }
    record += characters;
    record += settings.description.substr(0, layout::description_limit);
    record.push_back('\0');
    return true;
}

// The trie's nodes, numbered breadth first so that siblings are
// contiguous, in the narrow (6-byte) or the wide (8-byte) layout, and its
// value pool.
bool serialize(const Trie& trie, bool wide, std::string& nodes, std::string& pool, std::size_t& node_count,
               std::string& report) {
    std::vector<int> order{0};
    std::vector<int> index(trie.nodes.size(), -1);
    index[0] = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const auto& [c, n] : trie.nodes[order[i]].children) {
            index[n] = static_cast<int>(order.size());
            order.push_back(n);
        }
    }
    const std::size_t most = wide ? 0xFFFFFF : 0xFFFF;
    if (order.size() > most) {
        report = "too many trie nodes";
        return false;
    }
    std::map<std::vector<uint8_t>, unsigned> interned;
    nodes.clear();
    pool.clear();
    for (int n : order) {
        const Node& node = trie.nodes[n];
        unsigned values = 0;
        if (!node.values.empty()) {
            auto found = interned.find(node.values);
            if (found == interned.end()) {
                values = static_cast<unsigned>(pool.size()) + 1;
                interned[node.values] = values;
                pool.append(node.values.begin(), node.values.end());
            } else {
                values = found->second;
            }
        }
        const int first_child = node.children.empty() ? 0 : index[node.children.begin()->second];
        nodes.push_back(0);  // the character, set below
        nodes.push_back(static_cast<char>(node.children.size()));
        put_index(nodes, static_cast<unsigned>(first_child), wide);
        put_index(nodes, values, wide);
    }
    const std::size_t size = wide ? liang::wide_node_size : liang::node_size;
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const auto& [c, n] : trie.nodes[order[i]].children) {
            nodes[static_cast<std::size_t>(index[n]) * size] = static_cast<char>(c);
        }
    }
    if (pool.size() > most - 1) {
        report = "value pool too large";
        return false;
    }
    node_count = order.size();
    return true;
}

// Puts the checksum of the whole prepared file out into its header: the
// CRC-32 of every byte but the checksum's own.
void seal(std::string& out) {
    uint32_t crc = liang::crc_start;
    for (std::size_t at = 0; at < out.size(); ++at) {
        if (at < liang::header_checksum || at >= liang::header_checksum + liang::checksum_size) {
            crc = liang::crc_update(crc, static_cast<uint8_t>(out[at]));
        }
    }
    crc = liang::crc_finish(crc);
    for (std::size_t i = 0; i < liang::checksum_size; ++i) {
        out[liang::header_checksum + i] = static_cast<char>((crc >> (8 * i)) & 0xFFU);
    }
}

// The wide layout, for patterns in levels.
bool prepare_levels(const Trie* tries, std::size_t count, int left_min, int right_min, int compound_left,
                    int compound_right, bool utf8, const std::string& fold, const std::string& language,
                    std::string& out, std::string& report, int kept, int dropped) {
    std::string table;
    std::string levels;
    std::size_t all_nodes = 0;
    for (std::size_t l = 0; l < count; ++l) {
        std::string nodes;
        std::string pool;
        std::size_t node_count = 0;
        if (!serialize(tries[l], true, nodes, pool, node_count, report)) {
            return false;
        }
        put_long(table, static_cast<uint32_t>(node_count));
        put_long(table, static_cast<uint32_t>(pool.size()));
        levels += nodes + pool;
        all_nodes += node_count;
    }
    table.append((liang::most_levels - count) * liang::wide_level_entry, '\0');
    const std::string body = table + fold + levels + language;
    out.assign(reinterpret_cast<const char*>(liang::wide_magic), sizeof liang::wide_magic);
    out.push_back(static_cast<char>(left_min));
    out.push_back(static_cast<char>(right_min));
    out.push_back(static_cast<char>(compound_left));
    out.push_back(static_cast<char>(compound_right));
    put_word(out, static_cast<unsigned>(count));
    put_long(out, static_cast<uint32_t>(liang::wide_levels + body.size()));
    put_long(out, 0);  // the checksum, once the file is whole
    put_long(out, static_cast<uint32_t>(liang::wide_levels + table.size() + fold.size() + levels.size()));
    out.push_back(static_cast<char>(utf8 ? 1 : 0));
    out += body;
    seal(out);
    report = std::to_string(kept) + " patterns kept in " + std::to_string(count) +
             (count == 1 ? " level, " : " levels, ") + std::to_string(dropped) + " left out, " +
             std::to_string(all_nodes) + " nodes, " + std::to_string(out.size()) + " bytes";
    return true;
}

}  // namespace

bool line_to_utf8(const std::string& encoding, std::string_view line, std::string& utf8) {
    const std::string name = upper_ascii(encoding);
    if (name == "UTF-8" || name == "UTF8") {
        utf8.assign(line);
        return true;
    }
    if (name == "ISO8859-1" || name == "ISO-8859-1") {
        utf8.clear();
        for (char c : line) {
            host::append_utf8(utf8, static_cast<unsigned char>(c));
        }
        return true;
    }
    return host::iconv_text("UTF-8", encoding, std::string(line), utf8);
}

bool prepare(const std::string& input, std::string& out, std::string& report, int code_page,
             std::vector<std::string>* notes) {
    const host::CodePage* page = host::find_code_page(code_page);
    if (page == nullptr) {
        report = "code page " + std::to_string(code_page) + " is not one of " + host::code_page_numbers();
        return false;
    }
    std::ifstream in(input);
    if (!in) {
        report = "cannot read " + input;
        return false;
    }
    Trie tries[liang::most_levels];
    std::size_t level = 0;
    int compound_left = 0;
    int compound_right = 0;
    int dropped = 0;
    int kept = 0;
    std::string line;
    std::string encoding;
    bool first = true;
    std::size_t line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (first) {
            first = false;  // the encoding line
            encoding = line;
            continue;
        }
        if (line.empty() || line[0] == '%' || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "COMPOUNDLEFTHYPHENMIN") {
            words >> compound_left;
            continue;
        }
        if (keyword == "COMPOUNDRIGHTHYPHENMIN") {
            words >> compound_right;
            continue;
        }
        if (keyword == "NEXTLEVEL") {
            if (level + 1 >= liang::most_levels) {
                report = "more than two levels of patterns";
                return false;
            }
            ++level;
            continue;
        }
        if (keyword.find("MIN") != std::string::npos || keyword == "NOHYPHEN") {
            continue;
        }
        const std::size_t slash = keyword.find(replacement_mark);
        if (slash != std::string::npos) {
            // a non-standard point: its digits count as any pattern's, and
            // what it puts in place of the letters is the host's business
            const std::string why = replacement_problem(keyword, slash, encoding);
            if (!why.empty() && notes != nullptr) {
                std::string note = "line " + std::to_string(line_number) + ": ";
                note.append(why).append(" (").append(keyword).append("): its digits are kept");
                notes->push_back(std::move(note));
            }
            keyword.resize(slash);
        }
        std::string bytes;
        std::string unconverted;
        std::string utf8;
        if (!line_to_utf8(encoding, keyword, utf8)) {
            report = input;
            report.append(": a pattern not in ").append(encoding).append(": ").append(keyword);
            return false;
        }
        if (!host::utf8_to_code_page(utf8, *page, bytes, unconverted)) {
            tries[level].add_path(held_letters(utf8, *page));
            ++dropped;
            continue;
        }
        std::string letters;
        std::vector<uint8_t> values{0};
        for (char ch : bytes) {
            if (ch >= '0' && ch <= '9') {
                // of two digits in a row the second holds, as libhyphen reads them
                if (values[0] > 0 && values[values.size() - 2] == letters.size()) {
                    values.resize(values.size() - 2);
                    --values[0];
                }
                if (ch != '0') {
                    values.push_back(static_cast<uint8_t>(letters.size()));
                    values.push_back(static_cast<uint8_t>(ch - '0'));
                    ++values[0];
                }
            } else {
                letters.push_back(ch);
            }
        }
        if (letters.empty() || letters.size() > liang::longest_word) {
            ++dropped;
            continue;
        }
        tries[level].add(letters, values[0] > 0 ? values : std::vector<uint8_t>{});
        ++kept;
    }

    std::string language;
    int left_min = 0;
    int right_min = 0;
    if (!language_record(input, *page, language, left_min, right_min, report)) {
        return false;
    }
    const std::string encoding_name = upper_ascii(encoding);
    const bool utf8 = encoding_name == "UTF-8" || encoding_name == "UTF8";
    const std::array<uint8_t, liang::fold_table_size> fold_table = host::fold_table(*page);
    const std::string fold(fold_table.begin(), fold_table.end());
    if (level > 0) {
        return prepare_levels(tries, level + 1, left_min, right_min, compound_left, compound_right, utf8,
                              fold, language, out, report, kept, dropped);
    }
    std::string nodes;
    std::string pool;
    std::size_t node_count = 0;
    if (!serialize(tries[0], false, nodes, pool, node_count, report)) {
        // more than the narrow layout's 16-bit indices reach: one wide level
        return prepare_levels(tries, 1, left_min, right_min, compound_left, compound_right, utf8, fold,
                              language, out, report, kept, dropped);
    }
    const std::string body = fold + nodes + pool + language;
    const auto file_size = static_cast<uint32_t>(liang::header_size + body.size());
    out.assign(reinterpret_cast<const char*>(liang::magic), sizeof liang::magic);
    out.push_back(static_cast<char>(left_min));
    out.push_back(static_cast<char>(right_min));
    put_word(out, static_cast<unsigned>(node_count));
    put_word(out, static_cast<unsigned>(pool.size()));
    put_long(out, file_size);
    put_long(out, 0);  // the checksum, once the file is whole
    put_long(out, static_cast<uint32_t>(liang::narrow_nodes + nodes.size() + pool.size()));
    out.push_back(static_cast<char>(utf8 ? 1 : 0));
    out += body;
    seal(out);
    report = std::to_string(kept) + " patterns kept, " + std::to_string(dropped) + " left out, " +
             std::to_string(node_count) + " nodes, " + std::to_string(out.size()) + " bytes";
    return true;
}

}  // namespace pattern_builder
