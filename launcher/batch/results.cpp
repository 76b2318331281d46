// Result lines from what the program put on the screen: rows 12 and 13 of
// the text screen at B800:0000 read as character bytes, turned into
// UTF-8 lines.
#include "launcher/batch/results.h"

#include <cstdio>
#include <cstring>

#include "host/codepage.h"
#include "vpc/memory.h"
#include "vpc/video_bios.h"

namespace launcher {

namespace {

constexpr uint8_t blank = ' ';
constexpr uint8_t empty_cell = 0;   // shows as a blank too
constexpr uint16_t cell_bytes = 2;  // character, attribute
constexpr char32_t ascii_end = 0x80;

bool is_blank(uint8_t character) { return character == blank || character == empty_cell; }

// Whether the blank_run characters at text are all blank: with the blank's
// bit set in each, a blank and an empty cell both read as a blank.
constexpr int blank_run = 8;
bool all_blank(const uint8_t* text) {
    uint64_t eight = 0;
    std::memcpy(&eight, text, sizeof eight);
    constexpr uint64_t blanks = 0x2020202020202020ull;
    return (eight | blanks) == blanks;
}

// The pieces a hyphen text may be made of and still read as nothing until
// the line is broken there (html: only in HTML, where an entity or a tag
// is not text). To add one: a line here.
struct InvisiblePiece {
    const char* text;
    bool html;
};
constexpr InvisiblePiece invisible_pieces[] = {
    {"\u00AD", false},  // the soft hyphen
    {"\u200B", false},  // the zero-width space
    {"&shy;", true},    {"&#173;", true}, {"&#xad;", true}, {"&#8203;", true},
    {"&#x200b;", true}, {"<wbr>", true},  {"<wbr/>", true},
};

// Whether a and b are the same but for the case of ASCII letters.
bool same_ascii_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

void clear(Marks& marks) {
    marks.usable.clear();
    marks.suppressed.clear();
}

// The heading names the run's code page; the JSON name below stays one
// fixed token, for scripts.
std::string change_heading(ChangeKind kind, uint16_t code_page) {
    switch (kind) {
    case ChangeKind::not_a_word_character: return "not word characters";
    case ChangeKind::no_code_page_form: return "no code page " + std::to_string(code_page) + " form";
    case ChangeKind::not_utf8: return "not UTF-8";
    case ChangeKind::key_code: return "key codes, not typed";
    case ChangeKind::cut: return "cut after 49 characters";
    }
    return "";
}

const char* change_name(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::not_a_word_character: return "not a word character";
    case ChangeKind::no_code_page_form: return "no code page 437 form";
    case ChangeKind::not_utf8: return "not UTF-8";
    case ChangeKind::key_code: return "key code, not typed";
    case ChangeKind::cut: return "cut after 49 characters";
    }
    return "";
}

constexpr ChangeKind change_order[] = {ChangeKind::not_a_word_character, ChangeKind::no_code_page_form,
                                       ChangeKind::not_utf8, ChangeKind::key_code, ChangeKind::cut};

// Every code page shows the bytes 20h to 7Eh as those ASCII characters
// (below them it has glyphs, and 7Fh is a house).
constexpr uint8_t first_ascii_glyph = 0x20;
constexpr uint8_t last_ascii_glyph = 0x7E;
static_assert([] {
    for (const host::CodePage* page : host::code_pages) {
        for (unsigned byte = first_ascii_glyph; byte <= last_ascii_glyph; ++byte) {
            if ((*page->glyphs)[byte] != byte) {
                return false;
            }
        }
    }
    return true;
}());

// Whether bytes, in any code page, are the same bytes in UTF-8.
bool shows_as_ascii(const std::string& bytes) {
    bool other = false;
    for (const char byte : bytes) {
        other |= static_cast<uint8_t>(static_cast<uint8_t>(byte) - first_ascii_glyph) >
                 last_ascii_glyph - first_ascii_glyph;
    }
    return !other;
}

// bytes of page, as the characters the screen shows, in UTF-8.
void append_as_utf8(std::string& out, const std::string& bytes, const host::CodePage& page) {
    // characters below 0x80 are their own UTF-8: gathered, they go in as runs
    char ascii[2 * vpc::screen_columns];
    std::size_t run = 0;
    for (const char byte : bytes) {
        const char32_t c = host::from_code_page(static_cast<uint8_t>(byte), page);
        if (c < ascii_end && run < sizeof ascii) {
            ascii[run++] = static_cast<char>(c);
            continue;
        }
        out.append(ascii, run);
        run = 0;
        if (c < ascii_end) {
            ascii[run++] = static_cast<char>(c);
        } else {
            host::append_utf8(out, c);
        }
    }
    out.append(ascii, run);
}

void append_positions(std::string& out, const std::vector<int>& positions) {
    out += '[';
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += std::to_string(positions[i]);
    }
    out += ']';
}

}  // namespace

ShownWord read_shown_word(const vpc::Memory& memory, uint16_t code_page) {
    ShownWord word;
    read_shown_word(memory, word, code_page);
    return word;
}

void read_shown_word(const vpc::Memory& memory, ShownWord& word, uint16_t code_page) {
    word.code_page = code_page;
    word.received.clear();
    word.shown.clear();
    // the word's row and the next follow each other in screen memory, two
    // bytes a cell
    static_assert(shown_overflow_row == shown_row + 1);
    constexpr int cells = 2 * vpc::screen_columns;
    uint8_t characters[cells];
    const uint8_t* cell = memory.run(vpc::text_segment, 0, vpc::screen_bytes) +
                          static_cast<std::size_t>(shown_row * vpc::screen_columns * cell_bytes);
    for (uint8_t& character : characters) {
        character = *cell;
        cell += cell_bytes;
    }
    int column = shown_word_column;
    // the word never holds a blank: its end is where the five spaces start
    while (column < vpc::screen_columns && !is_blank(characters[column])) {
        ++column;
    }
    word.received.assign(reinterpret_cast<const char*>(characters) + shown_word_column,
                         static_cast<std::size_t>(column - shown_word_column));
    int end = cells;
    // the blank tail, most of both rows, eight characters at a time
    while (end - blank_run >= column + shown_gap && all_blank(characters + end - blank_run)) {
        end -= blank_run;
    }
    while (end > column + shown_gap && is_blank(characters[end - 1])) {
        --end;
    }
    if (end > column + shown_gap) {
        word.shown.assign(reinterpret_cast<const char*>(characters) + column + shown_gap,
                          static_cast<std::size_t>(end - column - shown_gap));
    }
}

bool read_marks(const std::string& received, const std::string& shown, Marks& marks) {
    clear(marks);
    std::size_t next = 0;  // the next character of received to find
    for (const char byte : shown) {
        if (next < received.size() && byte == received[next]) {
            ++next;
        } else if (byte == silbora::shown_hyphen) {
            marks.usable.push_back(static_cast<int>(next));
        } else if (byte == silbora::shown_suppressed) {
            marks.suppressed.push_back(static_cast<int>(next));
        } else {
            return false;
        }
    }
    return next == received.size();
}

Result classify(const ShownWord& word, uint16_t min_word_length, Marks& marks) {
    clear(marks);
    if (word.received.size() < min_word_length) {
        return Result::too_short;
    }
    if (read_marks(word.received, word.shown, marks)) {
        return Result::hyphenated;
    }
    clear(marks);
    return Result::no_result;
}

const char* result_name(Result result) {
    switch (result) {
    case Result::hyphenated: return "hyphenated";
    case Result::too_short: return "too short";
    case Result::no_result: return "no result";
    }
    return "";
}

namespace {
const host::CodePage& page_numbered(uint16_t code_page) {
    const host::CodePage* page = host::find_code_page(code_page);
    return page != nullptr ? *page : host::code_page_437();
}
}  // namespace

std::string cp437_text(const std::string& bytes, uint16_t code_page) {
    return host::code_page_to_utf8(bytes, page_numbered(code_page));
}

std::string visible_text(const std::string& text) {
    constexpr char32_t first_printable = 0x20;
    constexpr char32_t delete_code = 0x7F;
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(text, at, c);
        if (length == 0 || c < first_printable || c == delete_code) {
            char name[8];
            std::snprintf(name, sizeof name, "\\x%02X", static_cast<unsigned char>(text[at]));
            out += name;
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string describe_changes(const std::vector<Change>& changes, uint16_t code_page) {
    std::string text = "changed on input:";
    bool first = true;
    for (const ChangeKind kind : change_order) {
        std::string characters;
        for (const Change& change : changes) {
            if (change.kind == kind) {
                characters += change.character;
            }
        }
        if (characters.empty()) {
            continue;
        }
        text += first ? " " : "; ";
        text += change_heading(kind, code_page);
        text += " \"" + visible_text(characters) + "\"";
        first = false;
    }
    return text;
}

std::string text_line(const std::string& word, const ShownWord& shown, const std::vector<Change>& changes) {
    std::string line;
    append_text_line(line, word, shown, changes);
    return line;
}

void append_text_line(std::string& out, const std::string& word, const ShownWord& shown,
                      const std::vector<Change>& changes) {
    out += word;
    out += '\t';
    if (shows_as_ascii(shown.shown)) {
        out += shown.shown;  // the usual result
    } else {
        append_as_utf8(out, shown.shown, page_numbered(shown.code_page));
    }
    if (!changes.empty()) {
        out += '\t';
        out += describe_changes(changes, shown.code_page);
    }
}

std::string json_string(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(text, at, c);
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        at += length;
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out.append(text, start, at - start);
        }
    }
    return out + "\"";
}

std::string json_line(const std::string& word, const ShownWord& shown, Result result, const Marks& marks,
                      const std::vector<Change>& changes, const std::vector<host::Replacement>& replaced) {
    std::string line = "{\"word\":" + json_string(word);
    line += ",\"received\":" + json_string(cp437_text(shown.received, shown.code_page));
    line += ",\"shown\":" + json_string(cp437_text(shown.shown, shown.code_page));
    line += ",\"usable\":";
    append_positions(line, marks.usable);
    line += ",\"suppressed\":";
    append_positions(line, marks.suppressed);
    line += ",\"result\":" + json_string(result_name(result));
    line += ",\"outcome\":" + json_string(changes.empty() ? result_name(result) : "changed on input");
    // neighbouring characters changed alike are named together
    line += ",\"changes\":[";
    for (std::size_t i = 0; i < changes.size();) {
        std::string characters;
        std::size_t next = i;
        for (; next < changes.size() && changes[next].kind == changes[i].kind; ++next) {
            characters += changes[next].character;
        }
        line += i > 0 ? "," : "";
        line += "{\"characters\":" + json_string(characters) +
                ",\"change\":" + json_string(change_name(changes[i].kind)) + "}";
        i = next;
    }
    line += ']';
    if (!replaced.empty()) {
        line += ",\"replacements\":[";
        for (std::size_t i = 0; i < replaced.size(); ++i) {
            const host::Replacement& r = replaced[i];
            line += i > 0 ? ",{\"point\":" : "{\"point\":";
            line += std::to_string(r.at + 1);
            line += ",\"from\":" + std::to_string(r.from);
            line += ",\"count\":" + std::to_string(r.count);
            line += ",\"before\":" + json_string(r.before);
            line += ",\"after\":" + json_string(r.after) + "}";
        }
        line += ']';
    }
    return line + "}";
}

bool hyphen_text_invisible(std::string_view hyphen, bool html) {
    while (!hyphen.empty()) {
        std::size_t length = 0;
        for (const InvisiblePiece& piece : invisible_pieces) {
            const std::string_view text = piece.text;
            if ((!piece.html || html) && hyphen.size() >= text.size() &&
                same_ascii_letters(hyphen.substr(0, text.size()), text)) {
                length = text.size();
                break;
            }
        }
        if (length == 0) {
            return false;
        }
        hyphen.remove_prefix(length);
    }
    return true;
}

std::size_t append_with_points(std::string& out, std::string_view word, std::string_view points,
                               const std::vector<host::Replacement>& replaced, const std::string& hyphen,
                               bool show_replacements) {
    // where each character starts, and the end (a word of more characters
    // has no points)
    constexpr std::size_t most_characters = 4 * static_cast<std::size_t>(longest_word);
    std::size_t starts[most_characters + 1];
    std::size_t characters = 0;
    for (std::size_t at = 0; at < word.size() && characters < most_characters;) {
        starts[characters++] = at;
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(word, at, c);
        at += length == 0 ? 1 : length;
    }
    starts[characters] = word.size();
    std::size_t done = 0;  // the characters written, or put in place
    std::size_t left_out = 0;
    for (const char byte : points) {
        const auto point = static_cast<uint8_t>(byte);
        if (point <= done || point >= characters) {
            continue;
        }
        const host::Replacement* r = nullptr;
        for (const host::Replacement& candidate : replaced) {
            if (candidate.at + 1 == point) {
                r = &candidate;
            }
        }
        if (r != nullptr && !show_replacements) {
            ++left_out;
            continue;
        }
        if (r != nullptr && r->from >= done && r->from <= point && r->from + r->count <= characters) {
            out.append(word, starts[done], starts[r->from] - starts[done]);
            out.append(r->before).append(hyphen).append(r->after);
            done = r->from + r->count;
        } else {
            out.append(word, starts[done], starts[point] - starts[done]);
            out += hyphen;
            done = point;
        }
    }
    out.append(word, starts[done], std::string_view::npos);
    return left_out;
}

}  // namespace launcher
