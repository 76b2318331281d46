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

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contracts/prepared.h"
#include "engine/liang.h"
#include "host/codepage.h"
#include "host/iconv_text.h"
#include "host/language.h"

namespace pattern_builder {
namespace {

constexpr int no_node = -1;
constexpr unsigned char ascii_end = 0x80;  // ASCII below it

// A node of the trie: its children in a list ascending by character, its
// digits a run of the trie's value store.
struct Node {
    int first_child = no_node;
    int last_child = no_node;  // pattern files come sorted: a new child mostly goes last
    int next_sibling = no_node;
    uint32_t values = 0;      // where its digits start in the store
    uint32_t value_size = 0;  // count, then (position, digit) pairs; 0 for none
    uint8_t character = 0;
};

struct Trie {
    std::vector<Node> nodes{Node{}};
    std::vector<uint8_t> store;  // the nodes' digits
    // the letters added last and their path, node by node from the root:
    // in a sorted file a pattern shares most of it with the one before
    std::string last_letters;
    std::vector<int> last_path{0};

    // The child of node at for c, made (in its place among its siblings)
    // when there is none.
    int child(int at, uint8_t c) {
        const int last = nodes[at].last_child;
        if (last != no_node && nodes[last].character <= c) {
            if (nodes[last].character == c) {
                return last;
            }
            const int fresh = make(c, no_node);
            nodes[last].next_sibling = fresh;
            nodes[at].last_child = fresh;
            return fresh;
        }
        int before = no_node;
        int next = nodes[at].first_child;
        while (next != no_node && nodes[next].character < c) {
            before = next;
            next = nodes[next].next_sibling;
        }
        if (next != no_node && nodes[next].character == c) {
            return next;
        }
        const int fresh = make(c, next);
        (before == no_node ? nodes[at].first_child : nodes[before].next_sibling) = fresh;
        if (next == no_node) {
            nodes[at].last_child = fresh;
        }
        return fresh;
    }

    int make(uint8_t c, int next_sibling) {
        Node node;
        node.character = c;
        node.next_sibling = next_sibling;
        nodes.push_back(node);
        return static_cast<int>(nodes.size()) - 1;
    }

    // letters as a path of the trie, its end holding values (none when
    // empty, in place of what an earlier pattern of the same letters held)
    void add(std::string_view letters, const std::vector<uint8_t>& values) {
        const int at = add_path(letters);
        nodes[at].values = static_cast<uint32_t>(store.size());
        nodes[at].value_size = static_cast<uint32_t>(values.size());
        store.insert(store.end(), values.begin(), values.end());
    }

    // letters as a path of the trie, the digits of a node already there
    // kept; its last node
    int add_path(std::string_view letters) {
        const std::size_t most = std::min(letters.size(), last_letters.size());
        std::size_t shared = 0;
        while (shared < most && letters[shared] == last_letters[shared]) {
            ++shared;
        }
        last_path.resize(shared + 1);
        int at = last_path[shared];
        for (std::size_t i = shared; i < letters.size(); ++i) {
            at = child(at, static_cast<uint8_t>(letters[i]));
            last_path.push_back(at);
        }
        last_letters.assign(letters);
        return at;
    }

    std::string_view values_of(const Node& node) const {
        return {reinterpret_cast<const char*>(store.data()) + node.values, node.value_size};
    }
};

// The next line of text from at, without its line feed, as std::getline
// takes it; false at the end.
bool next_line(std::string_view text, std::size_t& at, std::string_view& line) {
    if (at >= text.size()) {
        return false;
    }
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

// White space as a stream of the "C" locale skips it, by byte.
constexpr std::array<bool, 256> spaces = [] {
    std::array<bool, 256> space{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        space[static_cast<unsigned char>(c)] = true;
    }
    return space;
}();

bool is_space(char c) { return spaces[static_cast<unsigned char>(c)]; }

// The next word of line from at, past the blanks before it ("" when none),
// as a stream reads a string.
std::string_view next_word(std::string_view line, std::size_t& at) {
    while (at < line.size() && is_space(line[at])) {
        ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && !is_space(line[at])) {
        ++at;
    }
    return line.substr(start, at - start);
}

// The number that follows in line from at, read as a stream reads an int:
// value kept when only blanks follow, 0 when no digits do, the nearest
// int when it lies beyond one.
void next_number(std::string_view line, std::size_t at, int& value) {
    while (at < line.size() && is_space(line[at])) {
        ++at;
    }
    if (at == line.size()) {
        return;
    }
    const bool negative = line[at] == '-';
    at += negative || line[at] == '+' ? 1 : 0;
    constexpr long long beyond = static_cast<long long>(INT_MAX) + 1;
    long long number = 0;
    std::size_t digits = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at, ++digits) {
        number = std::min(number * 10 + (line[at] - '0'), beyond);
    }
    if (digits == 0) {
        value = 0;
    } else if (negative) {
        value = static_cast<int>(std::max(-number, static_cast<long long>(INT_MIN)));
    } else {
        value = static_cast<int>(std::min(number, static_cast<long long>(INT_MAX)));
    }
}

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// Room for a line's bytes, written afresh for each line and read back as a
// view of what was written: it grows to the longest line and is never
// cleared.
class Room {
public:
    char* at_least(std::size_t size) {
        if (bytes_.size() < size) {
            bytes_.resize(size);
        }
        return bytes_.data();
    }

private:
    std::string bytes_;
};

// A pattern file's lines as UTF-8, from the encoding its first line names:
// UTF-8 as it stands, ISO 8859-1 byte by byte, an encoding whose every byte
// stands alone by its table (host::byte_table), any other through iconv a
// line at a time.
class LineDecoder {
public:
    explicit LineDecoder(std::string encoding) : encoding_(std::move(encoding)) {
        const std::string name = upper_ascii(encoding_);
        way_ = name == "UTF-8" || name == "UTF8"             ? Way::utf8
               : name == "ISO8859-1" || name == "ISO-8859-1" ? Way::latin1
                                                             : Way::not_looked_at;
    }

    // line as UTF-8, valid until the next line; false when it is not in
    // the encoding (or iconv knows no such encoding), utf8 then holding
    // what came before the fault.
    bool to_utf8(std::string_view line, std::string_view& utf8) {
        if (way_ == Way::not_looked_at) {
            choose_way();
        }
        switch (way_) {
        case Way::utf8: utf8 = line; return true;
        case Way::latin1:
        case Way::table: {
            char* const out = room_.at_least(line.size() * host::utf8_most_bytes);
            std::size_t made = 0;
            bool whole = true;
            for (char c : line) {
                const auto byte = static_cast<unsigned char>(c);
                const char32_t character = way_ == Way::latin1 ? byte : table_.characters[byte];
                if (character == host::byte_in_no_text) {
                    whole = false;
                    break;
                }
                made += host::put_utf8(out + made, character);
            }
            utf8 = std::string_view(out, made);
            return whole;
        }
        case Way::iconv: {
            const bool whole = host::iconv_text("UTF-8", encoding_, std::string(line), converted_);
            utf8 = converted_;
            return whole;
        }
        case Way::unknown:
        case Way::not_looked_at: break;
        }
        utf8 = {};
        return false;
    }

    // Whether a line of ASCII is its own UTF-8.
    bool ascii_as_is() {
        if (way_ == Way::not_looked_at) {
            choose_way();
        }
        return way_ == Way::utf8 || way_ == Way::latin1 || (way_ == Way::table && ascii_in_table_);
    }

private:
    enum class Way { not_looked_at, utf8, latin1, table, iconv, unknown };

    // the first time a line needs it
    void choose_way() {
        const host::ByteTable& table = host::byte_table(encoding_);
        if (!table.known) {
            way_ = Way::unknown;
            return;
        }
        const bool alone = std::none_of(table.characters.begin(), table.characters.end(),
                                        [](char32_t c) { return c == host::byte_not_alone; });
        way_ = alone ? Way::table : Way::iconv;
        table_ = table;
        ascii_in_table_ = true;
        for (char32_t byte = 0; byte < ascii_end; ++byte) {
            ascii_in_table_ = ascii_in_table_ && table.characters[byte] == byte;
        }
    }

    std::string encoding_;
    Way way_ = Way::unknown;
    host::ByteTable table_;        // a copy: the cache may replace its own
    bool ascii_in_table_ = false;  // the table's ASCII bytes stand for themselves
    Room room_;
    std::string converted_;  // by iconv
};

// utf8 as page's bytes in room, up to its first character page lacks (or
// its first byte that is no UTF-8); false when there is one.
bool page_bytes(std::string_view utf8, const host::CodePage& page, Room& room, std::string_view& bytes) {
    char* const out = room.at_least(utf8.size());  // no character is fewer bytes in UTF-8
    std::size_t made = 0;
    bool whole = true;
    char32_t c = 0;
    uint8_t byte = 0;
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        length = host::decode_utf8(utf8, at, c);
        if (length == 0 || !host::to_code_page(c, page, byte)) {
            whole = false;
            break;
        }
        out[made++] = static_cast<char>(byte);
    }
    bytes = std::string_view(out, made);
    return whole;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every byte of text below 80h.
bool is_ascii(std::string_view text) {
    unsigned char all = 0;
    for (char c : text) {
        all = static_cast<unsigned char>(all | static_cast<unsigned char>(c));
    }
    return all < ascii_end;
}

// By byte: a digit's value and 1, 0 for any other byte.
constexpr std::array<uint8_t, 256> digit_values = [] {
    std::array<uint8_t, 256> values{};
    for (char c = '0'; c <= '9'; ++c) {
        values[static_cast<unsigned char>(c)] = static_cast<uint8_t>(c - '0' + 1);
    }
    return values;
}();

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
std::string replacement_problem(std::string_view pattern, std::size_t slash, LineDecoder& decoder) {
    const std::string rest(pattern.substr(slash + 1));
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
    std::string_view utf8;
    std::size_t letters = 0;
    if (decoder.to_utf8(pattern.substr(0, slash), utf8)) {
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

// value's low bytes, little-endian, at out
void put_bytes(char* out, uint32_t value, std::size_t bytes) {
    out[0] = static_cast<char>(value & 0xFFU);
    out[1] = static_cast<char>((value >> 8) & 0xFFU);
    if (bytes > 2) {
        out[2] = static_cast<char>((value >> 16) & 0xFFU);
    }
    if (bytes > 3) {
        out[3] = static_cast<char>((value >> 24) & 0xFFU);
    }
}

void put_word(std::string& out, unsigned value) {
    char bytes[2];
    put_bytes(bytes, value, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

void put_long(std::string& out, uint32_t value) {
    char bytes[4];
    put_bytes(bytes, value, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

// a node's index: 16 bits narrow, 24 bits wide
constexpr std::size_t index_bytes(bool wide) { return wide ? 3 : 2; }

// The language record of the pattern file's text (input names it), for
// code page page, and its limits (the declared ones, else the language's
// defaults), which the header carries too.
bool language_record(const std::string& input, std::string_view text, const host::CodePage& page,
                     std::string& record, int& left_min, int& right_min, std::string& report) {
    namespace layout = contracts::prepared;
    host::LanguageFacts facts;
    if (!host::read_language_text(input, text, facts, report)) {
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
    order.reserve(trie.nodes.size());
    std::vector<int> index(trie.nodes.size(), no_node);
    index[0] = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (int n = trie.nodes[order[i]].first_child; n != no_node; n = trie.nodes[n].next_sibling) {
            index[n] = static_cast<int>(order.size());
            order.push_back(n);
        }
    }
    const std::size_t most = wide ? 0xFFFFFF : 0xFFFF;
    if (order.size() > most) {
        report = "too many trie nodes";
        return false;
    }
    std::unordered_map<std::string_view, unsigned> interned;
    nodes.clear();
    nodes.reserve(order.size() * (wide ? liang::wide_node_size : liang::node_size));
    pool.clear();
    for (int n : order) {
        const Node& node = trie.nodes[n];
        unsigned values = 0;
        if (node.value_size > 0) {
            const auto found =
                interned.try_emplace(trie.values_of(node), static_cast<unsigned>(pool.size()) + 1);
            if (found.second) {
                pool += found.first->first;
            }
            values = found.first->second;
        }
        unsigned children = 0;
        for (int c = node.first_child; c != no_node; c = trie.nodes[c].next_sibling) {
            ++children;
        }
        // character, child count, first child, values
        char bytes[liang::wide_node_size];
        bytes[0] = static_cast<char>(node.character);
        bytes[1] = static_cast<char>(children);
        const std::size_t size = index_bytes(wide);
        put_bytes(bytes + 2, static_cast<uint32_t>(node.first_child == no_node ? 0 : index[node.first_child]),
                  size);
        put_bytes(bytes + 2 + size, values, size);
        nodes.append(bytes, 2 + 2 * size);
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
    const auto run = [&crc, &out](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            crc = liang::crc_update(crc, static_cast<uint8_t>(out[at]));
        }
    };
    run(0, liang::header_checksum);
    run(liang::header_checksum + liang::checksum_size, out.size());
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
    LineDecoder decoder(encoding);
    std::string_view converted;
    const bool whole = decoder.to_utf8(line, converted);
    utf8.assign(converted);
    return whole;
}

bool prepare(const std::string& input, std::string& out, std::string& report, int code_page,
             std::vector<std::string>* notes) {
    if (host::find_code_page(code_page) == nullptr) {
        report = "code page " + std::to_string(code_page) + " is not one of " + host::code_page_numbers();
        return false;
    }
    std::string text;
    if (!host::read_pattern_file(input, text, report)) {
        return false;
    }
    return prepare_text(input, text, out, report, code_page, notes);
}

bool prepare_text(const std::string& input, std::string_view text, std::string& out, std::string& report,
                  int code_page, std::vector<std::string>* notes) {
    const host::CodePage* page = host::find_code_page(code_page);
    if (page == nullptr) {
        report = "code page " + std::to_string(code_page) + " is not one of " + host::code_page_numbers();
        return false;
    }
    const auto trailing_blank = [](char c) { return c == '\r' || c == ' ' || c == '\t'; };
    std::size_t at = 0;
    std::string_view line;
    std::string encoding;  // the first line
    if (next_line(text, at, line)) {
        while (!line.empty() && trailing_blank(line.back())) {
            line.remove_suffix(1);
        }
        encoding = line;
    }
    LineDecoder decoder(encoding);
    Trie tries[liang::most_levels];
    std::size_t level = 0;
    int compound_left = 0;
    int compound_right = 0;
    int dropped = 0;
    int kept = 0;
    std::size_t line_number = 1;
    // each line's pieces, kept from line to line
    Room bytes_room;
    Room letters_room;
    std::string_view pattern;  // as UTF-8
    std::string_view bytes;
    std::vector<uint8_t> values;
    const std::vector<uint8_t> no_values;
    while (next_line(text, at, line)) {
        ++line_number;
        while (!line.empty() && trailing_blank(line.back())) {
            line.remove_suffix(1);
        }
        if (line.empty() || line[0] == '%' || line[0] == '#') {
            continue;
        }
        std::size_t word_at = 0;
        std::string_view keyword = next_word(line, word_at);
        if (keyword == "COMPOUNDLEFTHYPHENMIN") {
            next_number(line, word_at, compound_left);
            continue;
        }
        if (keyword == "COMPOUNDRIGHTHYPHENMIN") {
            next_number(line, word_at, compound_right);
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
        if (keyword.find("MIN") != std::string_view::npos || keyword == "NOHYPHEN") {
            continue;
        }
        const std::size_t slash = keyword.find(replacement_mark);
        if (slash != std::string_view::npos) {
            // a non-standard point: its digits count as any pattern's, and
            // what it puts in place of the letters is the host's business
            const std::string why = replacement_problem(keyword, slash, decoder);
            if (!why.empty() && notes != nullptr) {
                std::string note = "line " + std::to_string(line_number) + ": ";
                note.append(why).append(" (").append(keyword).append("): its digits are kept");
                notes->push_back(std::move(note));
            }
            keyword = keyword.substr(0, slash);
        }
        // most patterns are ASCII: their bytes are their UTF-8 and their
        // bytes in the page
        const bool as_is = decoder.ascii_as_is() && is_ascii(keyword);
        if (!as_is && !decoder.to_utf8(keyword, pattern)) {
            report = input;
            report.append(": a pattern not in ").append(encoding).append(": ").append(keyword);
            return false;
        }
        char* const letters =
            letters_room.at_least(as_is ? keyword.size() : pattern.size());  // no fewer bytes
        std::size_t letter_count = 0;
        if (as_is) {
            bytes = keyword;
        } else if (!page_bytes(pattern, *page, bytes_room, bytes)) {
            // the letters before the character the page lacks
            for (char c : bytes) {
                if (!is_digit(c)) {
                    letters[letter_count++] = c;
                }
            }
            tries[level].add_path(std::string_view(letters, letter_count));
            ++dropped;
            continue;
        }
        values.assign(1, 0);
        for (char ch : bytes) {
            const uint8_t digit = digit_values[static_cast<unsigned char>(ch)];
            if (digit != 0) {
                // of two digits in a row the second holds, as libhyphen reads them
                if (values[0] > 0 && values[values.size() - 2] == letter_count) {
                    values.resize(values.size() - 2);
                    --values[0];
                }
                if (digit > 1) {
                    values.push_back(static_cast<uint8_t>(letter_count));
                    values.push_back(static_cast<uint8_t>(digit - 1));
                    ++values[0];
                }
            } else {
                letters[letter_count++] = ch;
            }
        }
        if (letter_count == 0 || letter_count > liang::longest_word) {
            ++dropped;
            continue;
        }
        tries[level].add(std::string_view(letters, letter_count), values[0] > 0 ? values : no_values);
        ++kept;
    }

    std::string language;
    int left_min = 0;
    int right_min = 0;
    if (!language_record(input, text, *page, language, left_min, right_min, report)) {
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
