// Running text cut into words (see text_words.h). Characters are read as
// UTF-8; a byte that is none counts as one character of a word.
#include "launcher/batch/text_words.h"

namespace launcher {

namespace {

constexpr char32_t apostrophe = U'\'';
constexpr char32_t typographic_apostrophe = U'\u2019';
constexpr char32_t hyphen = U'-';
constexpr char32_t soft_hyphen = U'\u00AD';

// Codes the field or DOS act on instead of taking them: the extended-key
// prefix, Ctrl-C, Backspace, Enter, Esc; and the blank, which ends a word
// on the screen.
constexpr uint8_t acting_codes[] = {0, 3, 8, 13, 27, ' '};

// The raw-content elements of HTML whose text is left alone. To add one,
// name it here in lower case.
constexpr const char* raw_elements[] = {"script", "style", "pre", "code", "textarea"};

// Entities are & then an optional #, up to this many letters or digits, then ;.
constexpr std::size_t longest_entity_name = 32;

bool is_acting(uint8_t code) {
    for (const uint8_t acting : acting_codes) {
        if (code == acting) {
            return true;
        }
    }
    return false;
}

bool taken(const WordCharacters& characters, char32_t c) {
    uint8_t code = 0;
    return host::to_code_page(c == typographic_apostrophe ? apostrophe : c, *characters.page, code) &&
           characters.taken[code] && !is_acting(code);
}

bool is_joiner(char32_t c) { return c == apostrophe || c == typographic_apostrophe || c == hyphen; }

bool is_ascii_alphanumeric(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
}

// A character above ASCII that is a letter, mark or digit of some script:
// everything but the spaces, punctuation and symbols of the ranges text
// uses most (Latin-1's, the general punctuation, arrows, mathematical and
// technical signs, box drawing, shapes, dingbats, CJK punctuation, the
// byte order mark, the specials). The soft hyphen counts as a letter, so a
// word that holds one already is held whole.
bool is_other_letter(char32_t c) {
    constexpr char32_t latin1_signs_start = 0x80;
    constexpr char32_t latin1_signs_end = 0xBF;
    constexpr char32_t feminine_ordinal = 0xAA;
    constexpr char32_t micro_sign = 0xB5;
    constexpr char32_t masculine_ordinal = 0xBA;
    constexpr char32_t multiplication = 0xD7;
    constexpr char32_t division = 0xF7;
    constexpr char32_t punctuation_start = 0x2000;
    constexpr char32_t symbols_end = 0x2BFF;
    constexpr char32_t cjk_punctuation_start = 0x3000;
    constexpr char32_t cjk_punctuation_end = 0x303F;
    constexpr char32_t byte_order_mark = 0xFEFF;
    constexpr char32_t specials_start = 0xFFF0;
    if (c >= latin1_signs_start && c <= latin1_signs_end) {
        return c == feminine_ordinal || c == micro_sign || c == masculine_ordinal || c == soft_hyphen;
    }
    return c != multiplication && c != division && !(c >= punctuation_start && c <= symbols_end) &&
           !(c >= cjk_punctuation_start && c <= cjk_punctuation_end) && c != byte_order_mark &&
           !(c >= specials_start && c <= 0xFFFF);
}

// Whether the character at at (length bytes, 0 for a byte that is no
// UTF-8) belongs to a word anywhere in it.
bool is_word_character(const TextCutState& state, const WordCharacters& characters, char32_t c,
                       std::size_t length) {
    if (length == 0) {
        return true;
    }
    if (c <= U' ' || c == 0x7F || is_joiner(c) ||
        (state.markup == Markup::html && (c == U'<' || c == U'&'))) {
        return false;
    }
    if (c < 0x80) {
        return is_ascii_alphanumeric(c) || taken(characters, c);
    }
    return is_other_letter(c) || taken(characters, c);
}

// The character at at: its bytes (1 for a byte that is no UTF-8), its
// value in c, and in valid whether it is UTF-8.
std::size_t character_at(const std::string& line, std::size_t at, char32_t& c, std::size_t& length) {
    length = host::decode_utf8(line, at, c);
    return length == 0 ? 1 : length;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An entity at at ('&'): its length, 0 when it is no entity.
std::size_t entity_length(const std::string& line, std::size_t at) {
    std::size_t i = at + 1;
    if (i < line.size() && line[i] == '#') {
        ++i;
    }
    const std::size_t name = i;
    while (i < line.size() && i - name < longest_entity_name &&
           (is_ascii_letter(line[i]) || (line[i] >= '0' && line[i] <= '9'))) {
        ++i;
    }
    return i > name && i < line.size() && line[i] == ';' ? i + 1 - at : 0;
}

// The rest of a tag from at; the tag's end puts the state back to text,
// or into the raw content of an element whose text is left alone.
std::size_t scan_tag(TextCutState& state, const std::string& line, std::size_t at) {
    std::size_t i = at;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (state.naming) {
            if (is_ascii_letter(c) || (c >= '0' && c <= '9') || (c == '/' && state.tag_name.empty())) {
                state.tag_name += lower(c);
                continue;
            }
            state.naming = false;
        }
        if (state.quote != 0) {
            state.quote = c == state.quote ? 0 : state.quote;
        } else if (c == '"' || c == '\'') {
            state.quote = c;
        } else if (c == '>') {
            state.where = TextCutState::Where::text;
            for (const char* raw : raw_elements) {
                if (state.tag_name == raw && (i == 0 || line[i - 1] != '/')) {
                    state.where = TextCutState::Where::raw;
                    state.raw_end = std::string("</") + raw;
                }
            }
            return i + 1;
        }
    }
    return i;
}

// Where the raw content's end tag starts from at, or npos.
std::size_t find_raw_end(const std::string& line, std::size_t at, const std::string& end) {
    for (std::size_t i = at; i + end.size() <= line.size(); ++i) {
        std::size_t k = 0;
        while (k < end.size() && lower(line[i + k]) == end[k]) {
            ++k;
        }
        if (k == end.size()) {
            return i;
        }
    }
    return std::string::npos;
}

void start_tag(TextCutState& state) {
    state.where = TextCutState::Where::tag;
    state.quote = 0;
    state.tag_name.clear();
    state.naming = true;
}

// The end of the markup that goes on at at (in a tag, comment or raw content).
std::size_t scan_markup(TextCutState& state, const std::string& line, std::size_t at) {
    switch (state.where) {
    case TextCutState::Where::tag: return scan_tag(state, line, at);
    case TextCutState::Where::comment: {
        const std::size_t end = line.find("-->", at);
        if (end == std::string::npos) {
            return line.size();
        }
        state.where = TextCutState::Where::text;
        return end + 3;
    }
    case TextCutState::Where::raw: {
        const std::size_t end = find_raw_end(line, at, state.raw_end);
        if (end == std::string::npos) {
            return line.size();
        }
        if (end > at) {
            return end;
        }
        start_tag(state);
        return scan_tag(state, line, at + 1);
    }
    case TextCutState::Where::text: break;
    }
    return at;
}

// At a '<' or '&' in HTML text: the markup's end when one starts here, else at.
std::size_t markup_start(TextCutState& state, const std::string& line, std::size_t at) {
    if (line[at] == '&') {
        return at + entity_length(line, at);
    }
    if (at + 1 >= line.size()) {
        return at;
    }
    if (line.compare(at, 4, "<!--") == 0) {
        state.where = TextCutState::Where::comment;
        return scan_markup(state, line, at + 4);
    }
    const char next = line[at + 1];
    if (is_ascii_letter(next) || next == '/' || next == '!' || next == '?') {
        start_tag(state);
        return scan_tag(state, line, at + 1);
    }
    return at;
}

}  // namespace

TextPiece next_text_piece(TextCutState& state, const WordCharacters& characters, const std::string& line,
                          std::size_t at) {
    if (state.markup == Markup::html && state.where != TextCutState::Where::text) {
        return TextPiece{at, scan_markup(state, line, at) - at, false};
    }
    char32_t c = 0;
    std::size_t length = 0;
    std::size_t step = character_at(line, at, c, length);
    if (is_word_character(state, characters, c, length)) {
        // a word: its characters, and a taken apostrophe or hyphen between two of them
        std::size_t end = at + step;
        while (end < line.size()) {
            step = character_at(line, end, c, length);
            if (is_word_character(state, characters, c, length)) {
                end += step;
                continue;
            }
            if (!is_joiner(c) || !taken(characters, c) || end + step >= line.size()) {
                break;
            }
            char32_t after = 0;
            std::size_t after_length = 0;
            const std::size_t after_step = character_at(line, end + step, after, after_length);
            if (!is_word_character(state, characters, after, after_length)) {
                break;
            }
            end += step + after_step;
        }
        return TextPiece{at, end - at, true};
    }
    // the rest, up to the next word or markup
    std::size_t end = at;
    while (end < line.size()) {
        if (state.markup == Markup::html && (line[end] == '<' || line[end] == '&')) {
            if (end > at) {
                break;
            }
            const std::size_t markup_end = markup_start(state, line, end);
            if (markup_end > end) {
                return TextPiece{at, markup_end - at, false};
            }
            ++end;  // a '<' or '&' that starts nothing
            continue;
        }
        step = character_at(line, end, c, length);
        if (end > at && is_word_character(state, characters, c, length)) {
            break;
        }
        end += step;
    }
    return TextPiece{at, end - at, false};
}

bool typed_form(const WordCharacters& characters, const std::string& word, std::string& typed) {
    typed.clear();
    for (std::size_t at = 0; at < word.size();) {
        char32_t c = 0;
        std::size_t length = 0;
        at += character_at(word, at, c, length);
        uint8_t code = 0;
        if (length == 0 ||
            !host::to_code_page(c == typographic_apostrophe ? apostrophe : c, *characters.page, code) ||
            !characters.taken[code] || is_acting(code)) {
            return false;
        }
        typed.push_back(static_cast<char>(code));
    }
    return true;
}

}  // namespace launcher
