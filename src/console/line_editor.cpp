// Keyboard input and the one-line editor. Keys come from DOS console input
// without echo (INT 21h 08h); single characters go out through DOS direct
// console output (INT 21h 06h), runs of text through standard output. The
// cursor is placed and shaped with the screen services (INT 10h).
//
// Character 255 cannot go through 06h: DL = FFh asks that function for a
// key instead. echo_char writes it with the BIOS teletype, the way the
// console itself shows a character, so it still appears at the cursor.
#include "console/line_editor.h"

#include "console/screen.h"
#include "platform/pc.h"
#include "platform/platform.h"

namespace silbora {

namespace {

namespace fn = platform::dos_function;
using platform::dos_interrupt;

constexpr int16_t extended_prefix = 0;  // first code of an extended key
constexpr int16_t line_feed = 10;
constexpr int16_t carriage_return = 13;
constexpr int16_t blank = ' ';
constexpr int16_t last_character_code = 255;

constexpr int16_t monochrome_bottom_line = 13;
constexpr int16_t colour_bottom_line = 7;
constexpr int16_t overwrite_cursor_height = 1;  // lines above the bottom one
constexpr int16_t insert_cursor_height = 5;

// One edit.
struct EditState {
    char* buffer;
    int16_t capacity;
    int16_t row;
    int16_t column;
    int16_t cursor_index;
    int16_t cursor_column;
    int16_t length;  // of the text, kept as each key changes it
    bool insert_mode;
    int16_t bottom_line;
    uint16_t saved_start_line;
    uint16_t saved_end_line;
};

uint8_t byte_at(const EditState& e, int16_t index) { return static_cast<uint8_t>(e.buffer[index]); }

// The index of the first terminator from index on, or the capacity when
// none is left in the buffer.
int16_t text_end(const EditState& e, int16_t index) {
    while (index < e.capacity && e.buffer[index] != '\0') {
        ++index;
    }
    return index;
}

bool on_character(const EditState& e) {
    return e.cursor_index < e.capacity && e.buffer[e.cursor_index] != '\0';
}

// Whether key equals a byte of the zero-terminated text set.
bool in_set(const char* set, int16_t key) {
    if (key < 1 || key > last_character_code) {
        return false;
    }
    for (; *set != '\0'; ++set) {
        if (static_cast<uint8_t>(*set) == key) {
            return true;
        }
    }
    return false;
}

// Whether key is one of the set's codes.
bool in_set(const KeySet& set, int16_t key) {
    if (key < 1 || key > last_character_code) {
        return false;
    }
    return (set.bits[key >> 3] & (1U << (key & 7))) != 0;
}

void move_cursor_to(EditState& e, int16_t index) {
    e.cursor_index = index;
    e.cursor_column = static_cast<int16_t>(e.column + index);
}

void set_mode_shape(const EditState& e) {
    const int16_t height = e.insert_mode ? insert_cursor_height : overwrite_cursor_height;
    set_cursor_shape(static_cast<int16_t>(e.bottom_line - height), e.bottom_line);
}

void echo_blanks(int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
        echo_char(blank);
    }
}

void zero_from(EditState& e, int16_t index) {
    for (int16_t i = index; i < e.capacity; ++i) {
        e.buffer[i] = '\0';
    }
}

// Removes the character at index (within the text): the rest of the text
// and its terminator move one place left.
void remove_at(EditState& e, int16_t index) {
    for (int16_t i = index; i < e.length; ++i) {
        e.buffer[i] = (i + 1 < e.capacity) ? e.buffer[i + 1] : '\0';
    }
    --e.length;
}

// Redraws from the cursor after a removal; the blank clears the place of
// the text's former last character.
void redraw_after_removal(const EditState& e) {
    set_cursor(e.row, e.cursor_column);
    platform::print("%s", e.buffer + e.cursor_index);
    echo_char(blank);
}

void clear_to_end(EditState& e) {
    zero_from(e, e.cursor_index);
    e.length = e.cursor_index;
    echo_blanks(static_cast<int16_t>(e.capacity - e.cursor_index));
}

void clear_before_cursor(EditState& e) {
    const int16_t kept = static_cast<int16_t>(e.length - e.cursor_index);
    platform::copy_bytes(e.buffer, e.buffer + e.cursor_index, static_cast<std::size_t>(kept));
    zero_from(e, kept);
    e.length = kept;
    move_cursor_to(e, 0);
    set_cursor(e.row, e.column);
    echo_blanks(e.capacity);
    set_cursor(e.row, e.column);
    platform::print("%s", e.buffer);
}

// Acts on an editing key; false when key is none of them.
bool edit_key(EditState& e, int16_t key) {
    switch (key) {
    case key_insert:
        e.insert_mode = !e.insert_mode;
        set_mode_shape(e);
        return true;
    case key_left:
        if (e.cursor_index > 0) {
            move_cursor_to(e, static_cast<int16_t>(e.cursor_index - 1));
        }
        return true;
    case key_right:
        if (e.cursor_index + 1 < e.capacity && on_character(e)) {
            move_cursor_to(e, static_cast<int16_t>(e.cursor_index + 1));
        }
        return true;
    case key_home: move_cursor_to(e, 0); return true;
    case key_end: move_cursor_to(e, e.length); return true;
    case key_backspace:
        if (e.cursor_index > 0) {
            remove_at(e, static_cast<int16_t>(e.cursor_index - 1));
            move_cursor_to(e, static_cast<int16_t>(e.cursor_index - 1));
            redraw_after_removal(e);
        }
        return true;
    case key_delete:
        if (on_character(e)) {
            remove_at(e, e.cursor_index);
            redraw_after_removal(e);
        }
        return true;
    case key_ctrl_right: clear_to_end(e); return true;
    case key_ctrl_left: clear_before_cursor(e); return true;
    default: return false;
    }
}

void type_character(EditState& e, int16_t character) {
    const bool has_room = e.length < e.capacity - 1;
    if (!(has_room || (!e.insert_mode && on_character(e)))) {
        return;
    }
    if (e.insert_mode) {
        for (int16_t i = static_cast<int16_t>(e.capacity - 1); i > e.cursor_index; --i) {
            e.buffer[i] = e.buffer[i - 1];
        }
        set_cursor(e.row, e.cursor_column);
        platform::print("%s", e.buffer + e.cursor_index);
    }
    set_cursor(e.row, e.cursor_column);
    const bool over_terminator = e.buffer[e.cursor_index] == '\0';
    e.buffer[e.cursor_index] = static_cast<char>(character);
    if (e.insert_mode) {
        ++e.length;  // the terminator moved one place right with the rest
    } else if (over_terminator) {
        // the text now runs on to the next terminator, if any bytes stood past it
        e.length = text_end(e, static_cast<int16_t>(e.cursor_index + 1));
    }
    move_cursor_to(e, static_cast<int16_t>(e.cursor_index + 1));
    echo_char(character);
}

}  // namespace

int16_t read_key_no_echo() {
    platform::Registers regs{};
    regs.set_ah(fn::input_no_echo);
    platform::interrupt(dos_interrupt, regs);
    return regs.al();
}

int16_t get_key() {
    const int16_t code = read_key_no_echo();
    if (code != extended_prefix) {
        return code;
    }
    return static_cast<int16_t>(read_key_no_echo() + key_extended);
}

int16_t echo_char(int16_t character) {
    const auto code = static_cast<uint8_t>(static_cast<uint16_t>(character) & 0xFF);
    if (code == platform::direct_console_input) {
        tty_put_char(code);
        return character;
    }
    platform::Registers regs{};
    if (code == line_feed) {
        regs.set_ah(fn::direct_console);
        regs.set_dl(carriage_return);
        platform::interrupt(dos_interrupt, regs);
        regs = platform::Registers{};
    }
    regs.set_ah(fn::direct_console);
    regs.set_dl(code);
    platform::interrupt(dos_interrupt, regs);
    return character;
}

void make_key_set(const char* text, KeySet& set) {
    set = KeySet{};
    for (; *text != '\0'; ++text) {
        const auto code = static_cast<uint8_t>(*text);
        set.bits[code >> 3] = static_cast<uint8_t>(set.bits[code >> 3] | (1U << (code & 7)));
    }
}

int16_t edit_line(char* buffer, int16_t capacity, int16_t row, int16_t column, const char* allowed,
                  const char* terminators, int16_t start_at_end) {
    KeySet allowed_set;
    make_key_set(allowed, allowed_set);
    int16_t length = 0;
    return edit_line(buffer, capacity, row, column, allowed_set, terminators, start_at_end, length);
}

int16_t edit_line(char* buffer, int16_t capacity, int16_t row, int16_t column, const KeySet& allowed,
                  const char* terminators, int16_t start_at_end, int16_t& length) {
    EditState e{};
    e.buffer = buffer;
    e.capacity = capacity;
    e.row = row;
    e.column = column;
    // the shape is read into locals: the edit's state stays out of memory
    // that a call could reach, so it can live in registers
    uint16_t saved_start_line = 0;
    uint16_t saved_end_line = 0;
    get_cursor_shape(saved_start_line, saved_end_line);
    e.saved_start_line = saved_start_line;
    e.saved_end_line = saved_end_line;
    e.bottom_line = is_monochrome() == 1 ? monochrome_bottom_line : colour_bottom_line;

    set_cursor(row, column);
    e.length = text_end(e, 0);
    for (int16_t i = 0; i < e.length; ++i) {
        echo_char(byte_at(e, i));
    }
    move_cursor_to(e, start_at_end != 0 ? e.length : 0);
    e.insert_mode = false;
    set_mode_shape(e);

    for (;;) {
        set_cursor(row, e.cursor_column);
        const int16_t key = get_key();
        if (edit_key(e, key)) {
            continue;
        }
        if (in_set(allowed, key)) {
            type_character(e, key);
            continue;
        }
        if (in_set(terminators, key)) {
            set_cursor_shape(static_cast<int16_t>(e.saved_start_line),
                             static_cast<int16_t>(e.saved_end_line));
            length = e.length;
            return key;
        }
    }
}

}  // namespace silbora
