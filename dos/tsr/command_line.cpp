// RESIDENT.COM's command line: a switch (/?, /T, /U) alone, or FIELD=VALUE
// settings separated by blanks,
// read from the command tail in the PSP (its length at 80h, the text from
// 81h, ended by a carriage return) with the resident settings grammar.
// description= takes the rest of the line but for its trailing blanks;
// anything not understood ends the start with a message.
//
// INT 21h: 40h output (through real_mode::write_out).
#include "common/real_mode.h"
#include "tsr/resident.h"

namespace resident_program {

namespace {

namespace grammar = contracts::settings;

// The length is one byte and the text starts right after it. With the cap of 126 characters, reads
// run from 81h to FEh at most and stay inside the 256-byte PSP.
constexpr uint16_t psp_tail_length = 0x80;
constexpr uint16_t psp_tail = 0x81;
constexpr uint16_t longest_tail = 126;
constexpr char carriage_return = '\r';
// Counts characters without the terminator: take_description can write a zero at this index, so
// the description array needs one byte more.
constexpr uint16_t description_limit = contracts::resident::description_limit;

// A carriage return is not a blank here, so loops that skip blanks stop at it and the callers test
// for it separately.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The number field's place in the resident, or nullptr.
int16_t* number_of(Resident& r, grammar::Field field) {
    // Text fields and unknown names both end in nullptr; apply then tells them apart.
    switch (field) {
    case grammar::Field::min_word_length: return &r.min_word_length;
    case grammar::Field::min_before_hyphen: return &r.min_before_hyphen;
    case grammar::Field::min_after_hyphen: return &r.min_after_hyphen;
    case grammar::Field::status: return &r.status;
    case grammar::Field::option_1: return &r.option_1;
    case grammar::Field::option_2: return &r.option_2;
    default: return nullptr;
    }
}

// The description: the rest of the tail from value, without the blanks
// that end it, cut to the block's limit.
void take_description(Resident& r, const char* tail, uint16_t value, uint16_t length) {
    uint16_t end = value;
    while (end < length && tail[end] != carriage_return) {
        ++end;
    }
    // Stopping at value keeps the index inside the text: a description of blanks alone becomes an
    // empty string.
    while (end > value && is_blank(tail[end - 1])) {
        --end;
    }
    const uint16_t n = static_cast<uint16_t>(end - value);
    // A longer text is cut without a message. For "Deutsch" followed by two blanks, end has
    // stepped back twice, n is 7 and the zero goes to index 7.
    for (uint16_t i = 0; i < n && i < description_limit; ++i) {
        r.description[i] = tail[value + i];
    }
    r.description[n < description_limit ? n : description_limit] = '\0';
}

// One setting but the description; false with a message.
bool apply(Resident& r, grammar::Field field, grammar::Text value) {
    if (int16_t* number = number_of(r, field)) {
        // Wider than the field, because the accepted range, -32768 to 65535, does not fit in
        // int16_t.
        int32_t parsed = 0;
        if (!grammar::parse_number(value, parsed)) {
            fail("a number is decimal or 0x hexadecimal, 16 bits");
            return false;
        }
        *number = grammar::as_word(parsed);
        return true;
    }
    if (field == grammar::Field::characters) {
        if (grammar::parse_characters(value, r.characters).error != grammar::CharactersError::none) {
            fail("bad characters (ranges A-Z; escapes \\xHH, \\\\, \\-; never code 0)");
            return false;
        }
        return true;
    }
    if (field == grammar::Field::patterns) {
        // A length equal to the array's size is refused too, since the terminator needs the last
        // byte. An empty value passes and stores an empty path.
        if (value.length >= sizeof r.patterns) {
            fail("patterns: a DOS path of at most 64 characters");
            return false;
        }
        for (std::size_t i = 0; i < value.length; ++i) {
            r.patterns[i] = value.data[i];
        }
        r.patterns[value.length] = '\0';
        return true;
    }
    fail("unknown setting; RESIDENT /? lists the fields");
    return false;
}

// The command tail, terminated, and its length.
const char* command_tail(uint16_t& length) {
    // A .COM program's PSP lies at the start of its own segment, so the code segment reaches the
    // tail.
    const uint16_t ds = real_mode::code_segment();
    length = real_mode::peek(ds, psp_tail_length);
    if (length > longest_tail) {
        length = longest_tail;
    }
    // Static, so that the returned pointer stays valid; each call fills the same buffer again.
    static char tail[longest_tail + 2];
    for (uint16_t i = 0; i < length; ++i) {
        tail[i] = static_cast<char>(real_mode::peek(ds, static_cast<uint16_t>(psp_tail + i)));
    }
    tail[length] = '\0';
    return tail;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Looks only at the first thing that is not a blank. Without a slash there, an empty tail
// included, it answers none and leaves no message; bad comes with a message already given.
Switch read_switch() {
    uint16_t length = 0;
    const char* tail = command_tail(length);
    uint16_t at = 0;
    while (at < length && is_blank(tail[at])) {
        ++at;
    }
    if (at >= length || tail[at] != '/') {
        return Switch::none;
    }
    // Steps over the slash and its letter. After a lone slash at the end this lies past length, so
    // the test below checks the bounds before it reads either character.
    uint16_t end = static_cast<uint16_t>(at + 2);
    while (end < length && is_blank(tail[end])) {
        ++end;
    }
    // Only blanks may follow the letter: "/t  " gives test, while "/TX" and "/T status=0" are
    // refused.
    if (at + 1 < length && (end >= length || tail[end] == carriage_return)) {
        switch (upper(tail[at + 1])) {
        case '?': return Switch::usage;
        case 'U': return Switch::unload;
        case 'T': return Switch::test;
        default: break;
        }
    }
    fail("a switch is /?, /T or /U, alone; RESIDENT /? tells more");
    return Switch::bad;
}

// The defaults shown are plain text, not read from the settings, so a changed default must be
// changed here as well.
void write_usage() {
    real_mode::write_out(
        "RESIDENT: the resident dictionary of SILBORA.\r\n"
        "\r\n"
        "  RESIDENT [FIELD=VALUE]...  loads it with these settings, or changes the\r\n"
        "                             settings of the copy loaded already\r\n"
        "  RESIDENT /T                tells whether the module can load its patterns\r\n"
        "  RESIDENT /U                unloads it\r\n"
        "  RESIDENT /?                this text\r\n"
        "\r\n"
        "Fields (default):\r\n"
        "  min_word_length=N     shortest word that is hyphenated (5)\r\n"
        "  min_before_hyphen=N   least letters before a hyphen (2)\r\n"
        "  min_after_hyphen=N    least letters after a hyphen (3)\r\n"
        "  status=N              -1: the dictionary cannot serve (0)\r\n"
        "  option_1=N            dictionary switch 1, 0 off (0)\r\n"
        "  option_2=N            dictionary switch 2, 0 off (0)\r\n"
        "  characters=SET        word characters: X-Y ranges, \\xHH, \\\\ and \\-\r\n"
        "                        (A-Za-z\\x80-\\x9A\\xA0-\\xA5)\r\n"
        "  patterns=PATH         the module's prepared patterns (\\QUILMAR\\USDICT.PAT);\r\n"
        "                        the fields not given follow their language\r\n"
        "  description=TEXT      the dictionary's name: the rest of the line\r\n"
        "N is decimal or 0x hexadecimal, -32768 to 65535.\r\n");
}

// Settings go into r as they are read. On false, those before the bad one are already stored, so r
// is then only partly updated. A number given twice keeps its later value.
bool read_settings(Resident& r, uint16_t& given) {
    given = 0;
    uint16_t length = 0;
    const char* tail = command_tail(length);
    uint16_t at = 0;
    while (at < length) {
        while (at < length && is_blank(tail[at])) {
            ++at;
        }
        if (at >= length || tail[at] == carriage_return) {
            break;
        }
        // For " status=-1", name is 1 and the equals sign is at 7; value becomes 8 and at stops at
        // 10, which gives "-1".
        const uint16_t name = at;
        while (at < length && tail[at] != '=' && tail[at] != ' ' && tail[at] != carriage_return) {
            ++at;
        }
        if (at >= length || tail[at] != '=') {
            fail("a setting is FIELD=VALUE; RESIDENT /? lists the fields");
            return false;
        }
        const grammar::Field field = grammar::field_named(grammar::Text{tail + name, std::size_t{at} - name});
        const uint16_t value = ++at;
        // Records which fields the command line named; take_language leaves fields marked in such
        // a mask alone. The bit is set before the value is checked, so given counts only when the
        // result is true.
        given = static_cast<uint16_t>(given | field_bit(field));
        // Handled before the value is cut at a blank, because a description may contain blanks. It
        // uses up the line, so it has to be the last setting.
        if (field == grammar::Field::description) {
            take_description(r, tail, value, length);
            break;
        }
        while (at < length && !is_blank(tail[at]) && tail[at] != carriage_return) {
            ++at;
        }
        if (!apply(r, field, grammar::Text{tail + value, std::size_t{at} - value})) {
            return false;
        }
    }
    return true;
}

}  // namespace resident_program
