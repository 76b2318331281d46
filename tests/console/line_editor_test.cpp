// Key input, echo and the one-line editor on the virtual PC: key codes of
// extended keys, the echo of line feed and of character 255, a table of
// edits checked on the whole buffer, the cursor, the drawn field and the
// cursor shape, and long random key streams checked after every key.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/console_machine_support.h"

namespace {

using namespace silbora;

using console_test::Call;
using console_test::ConsoleMachine;
using Keys = std::vector<uint8_t>;

// Console bytes of the editing keys: extended keys come as 0, scan code.
const Keys home = {0, 71};
const Keys left = {0, 75};
const Keys right = {0, 77};
const Keys end = {0, 79};
const Keys ins = {0, 82};
const Keys del = {0, 83};
const Keys ctrl_left = {0, 115};
const Keys ctrl_right = {0, 116};
const Keys up = {0, 72};    // 200, not an editing key
// The code of an extended key is 128 plus its scan code: 128 + 72 gives 200 for Up, which still
// fits a byte, while 128 + 133 gives 261, which does not.
const Keys f11 = {0, 133};  // 261, above every character code
const Keys backspace = {8};
const Keys enter = {13};
const Keys esc = {27};

// The left operand is taken by value, so the shared key constants stay unchanged while a chain
// such as right + right + ins builds one stream in reading order.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Characters turn into bytes 0 to 255, so an upper-half character is queued as itself and not as a
// negative value.
Keys typed(const std::string& text) { return {text.begin(), text.end()}; }

constexpr int field_row = 10;
constexpr int field_column = 20;
constexpr uint8_t untouched = '.';  // the row before the edit
constexpr uint8_t guard = 0x5A;     // bytes just past the buffer
constexpr int guard_bytes = 4;
// Both saved values differ from the shapes the editor sets while it runs, so finding them again
// afterwards proves that the shape was put back.
constexpr uint8_t saved_start = 0x2B;  // cursor-off bit set
constexpr uint8_t saved_end = 0x0C;

TEST(KeyInput, ExtendedKeysBecomeOneCode) {
    ConsoleMachine m;
    // Eight bytes make five keys: 0, 75 is Left; 'a' and E9h stand for themselves; 0, 133 gives
    // 261; and 0, 0 gives 128, so a zero second byte is still a scan code and not the end of
    // input.
    m.keys({0, 75, 'a', 0xE9, 0, 133, 0, 0});
    EXPECT_EQ(get_key(), key_left);
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(get_key(), 0xE9);
    EXPECT_EQ(get_key(), 261);
    EXPECT_EQ(get_key(), 128);
    // An extended key takes two DOS calls and a plain one takes a single call, hence one call for
    // each byte queued. The function number is in the high byte of ax.
    EXPECT_EQ(m.dos_calls.size(), 8u);
    for (const Call& c : m.dos_calls) {
        EXPECT_EQ(c.ax >> 8, 0x08);
    }
    m.keys({0xFF});
    EXPECT_EQ(read_key_no_echo(), 255);
    EXPECT_EQ(m.character(0, 0), ' ');  // nothing was shown
}

TEST(KeyInput, EchoWritesAtTheCursorAndLineFeedAsCarriageReturnFirst) {
    ConsoleMachine m;
    set_cursor(3, 5);
    // Calls made up to here are dropped, so the list compared at the end holds those of the three
    // echoes alone.
    m.dos_calls.clear();
    EXPECT_EQ(echo_char('a'), 'a');
    EXPECT_EQ(echo_char(10), 10);
    EXPECT_EQ(echo_char(0xE9), 0xE9);
    // The 'a' lands at row 3, column 5. The line feed goes out as 13 and then 10, which moves the
    // cursor to column 0 of row 4, so E9h appears there and leaves the cursor in column 1.
    EXPECT_EQ(m.row_text(3, 5, 1) + m.row_text(4, 0, 1), "a\xE9");
    EXPECT_EQ(m.machine.video.cursor_row, 4);
    EXPECT_EQ(m.machine.video.cursor_column, 1);
    const std::vector<Call> want = {
        {0x0600, 0, 0, 'a'}, {0x0600, 0, 0, 13}, {0x0600, 0, 0, 10}, {0x0600, 0, 0, 0xE9}};
    EXPECT_EQ(m.dos_calls, want);
}

// Direct console output with DL = FFh would read a key instead: 255 still
// shows at the cursor and no key is taken.
TEST(KeyInput, EchoOf255ShowsItAndReadsNoKey) {
    ConsoleMachine m;
    set_cursor(2, 7);
    // The waiting key is the bait: if echoing 255 turned into a read, 'q' would be gone from the
    // queue.
    m.keys({'q'});
    EXPECT_EQ(echo_char(255), 255);
    EXPECT_EQ(m.character(2, 7), 0xFF);
    EXPECT_EQ(m.machine.video.cursor_column, 8);
    ASSERT_EQ(m.machine.keyboard.queue.size(), 1u);
    EXPECT_EQ(m.machine.keyboard.queue.front(), 'q');
}

// One edit from start to finish. The keys must end with a terminator the edit accepts, and
// want_field must be exactly capacity characters wide: a dot marks a column that was not drawn, a
// space one that was blanked.
struct EditCase {
    const char* name;
    // May hold a zero inside, which is how a case plants bytes past the terminator.
    std::string text;  // the buffer before the edit
    // Counts the terminating zero, so a capacity of 50 holds 49 characters and a capacity of 1
    // holds none.
    int capacity;
    int start_at_end;
    Keys keys;
    // Looked up before the terminators: a terminator that is also listed here is typed into the
    // text and does not end the edit.
    std::string allowed;
    int want_result;
    std::string want_text;
    int want_index;
    std::string want_field;  // the field's columns as drawn
};

const std::string letters = "abcdefghijklmnopqrstuvwxyz";
const std::string terminators = "\x1b\r";

// The text must not be longer than width, because the difference is unsigned and would wrap to a
// huge count. The default fill is the untouched dot; pass a space where blanks are expected.
std::string padded(const std::string& text, int width, char with = '.') {
    return text + std::string(static_cast<std::size_t>(width) - text.size(), with);
}

struct EditOutcome {
    int result;
    std::vector<char> buffer;  // capacity bytes, then the guard
    int cursor_row;
    int cursor_index;
    std::string field;
    std::string row;
    uint8_t shape_start, shape_end;
};

EditOutcome run_edit(ConsoleMachine& m, const EditCase& c) {
    // Dots over the whole row let the checks tell a column the editor left alone from one it
    // blanked with a space.
    for (int col = 0; col < 80; ++col) {
        m.put(field_row, col, untouched, 0x07);
    }
    m.machine.video.cursor_start = saved_start;
    m.machine.video.cursor_end = saved_end;
    m.keys(c.keys);
    std::vector<char> buffer(static_cast<std::size_t>(c.capacity + guard_bytes), 0);
    // The text must be shorter than the capacity: the zeros already in the buffer then serve as
    // its terminator. The copy goes by length, so zeros inside the text are kept.
    std::copy(c.text.begin(), c.text.end(), buffer.begin());
    // The guard fills the last four bytes, after the capacity handed to edit_line, so a write past
    // the end shows up in the comparison.
    std::fill(buffer.end() - guard_bytes, buffer.end(), static_cast<char>(guard));
    EditOutcome out{};
    out.result = edit_line(buffer.data(), static_cast<int16_t>(c.capacity), field_row, field_column,
                           c.allowed.c_str(), terminators.c_str(), static_cast<int16_t>(c.start_at_end));
    out.buffer = buffer;
    out.cursor_row = m.machine.video.cursor_row;
    // Relative to the field, so 0 is the first character and the text length is the place just
    // after the last one.
    out.cursor_index = m.machine.video.cursor_column - field_column;
    out.field = m.row_text(field_row, field_column, c.capacity);
    out.row = m.row_text(field_row);
    out.shape_start = m.machine.video.cursor_start;
    out.shape_end = m.machine.video.cursor_end;
    return out;
}

void expect_outcome(const EditCase& c, const EditOutcome& out, const ConsoleMachine& m) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(out.result, c.want_result);
    // The whole buffer is compared, not just the text: bytes between the text and the guard must
    // be zero, so a removal has to clear what it frees.
    std::vector<char> want(static_cast<std::size_t>(c.capacity + guard_bytes), 0);
    std::copy(c.want_text.begin(), c.want_text.end(), want.begin());
    std::fill(want.end() - guard_bytes, want.end(), static_cast<char>(guard));
    EXPECT_EQ(std::string(out.buffer.begin(), out.buffer.end()), std::string(want.begin(), want.end()));
    EXPECT_EQ(out.cursor_row, field_row);
    EXPECT_EQ(out.cursor_index, c.want_index);
    EXPECT_EQ(out.field, c.want_field);
    // nothing is drawn outside the field
    EXPECT_EQ(out.row.substr(0, field_column), std::string(field_column, untouched));
    // With capacity 8 the field covers columns 20 to 27, and the 52 columns from 28 on must still
    // be dots.
    EXPECT_EQ(out.row.substr(static_cast<std::size_t>(field_column + c.capacity)),
              std::string(static_cast<std::size_t>(80 - field_column - c.capacity), untouched));
    EXPECT_EQ(out.shape_start, saved_start);
    EXPECT_EQ(out.shape_end, saved_end);
    EXPECT_TRUE(m.machine.keyboard.queue.empty()) << "keys left over";
}

TEST(LineEditor, EditsCheckedOnBufferCursorFieldAndShape) {
    const std::string a49(49, 'a');
    const std::string b49(49, 'b');
    // Backspace on "abcd" at index 2 gives "acd" and blanks one column, hence "acd ....", while
    // the Ctrl moves blank the whole rest of the field. In the terminator case x replaces the zero
    // at index 2, End jumps to 5 and y lands there; c and d were not redrawn, hence "abx..y..".
    // Code 261 cut to a byte would be 5, so character 5 is allowed there to catch a truncated
    // code.
    const std::vector<EditCase> cases = {
        {"typing", "", 8, 0, typed("abc") + enter, letters, 13, "abc", 3, "abc....."},
        {"disallowed ignored", "", 8, 0, typed("a1B!b") + esc, letters, 27, "ab", 2, "ab......"},
        {"empty text: moves and removals do nothing", "", 8, 0,
         left + right + home + end + backspace + del + enter, letters, 13, "", 0, "........"},
        {"empty text: ctrl+right blanks the field", "", 8, 0, ctrl_right + enter, letters, 13, "", 0,
         "        "},
        {"empty text: ctrl+left blanks the field", "", 8, 0, ctrl_left + enter, letters, 13, "", 0,
         "        "},
        {"start on first character", "abc", 8, 0, typed("x") + enter, letters, 13, "xbc", 1, "xbc....."},
        {"start at end", "abc", 8, 1, typed("x") + enter, letters, 13, "abcx", 4, "abcx...."},
        {"right at end does nothing", "abc", 8, 1, right + enter, letters, 13, "abc", 3, "abc....."},
        {"end then home", "abc", 8, 0, end + enter, letters, 13, "abc", 3, "abc....."},
        {"home", "abc", 8, 1, home + enter, letters, 13, "abc", 0, "abc....."},
        {"left and right", "abc", 8, 0, right + right + left + enter, letters, 13, "abc", 1, "abc....."},
        {"backspace at start, del at end", "abc", 8, 0, backspace + end + del + enter, letters, 13, "abc", 3,
         "abc....."},
        {"insert shifts the rest", "abd", 8, 0, right + right + ins + typed("c") + enter, letters, 13, "abcd",
         3, "abcd...."},
        {"overwrite replaces", "abd", 8, 0, right + right + typed("c") + enter, letters, 13, "abc", 3,
         "abc....."},
        {"insert at end appends", "ab", 8, 1, ins + typed("c") + enter, letters, 13, "abc", 3, "abc....."},
        {"insert at start", "bc", 8, 0, ins + typed("a") + esc, letters, 27, "abc", 1, "abc....."},
        {"backspace", "abcd", 8, 0, right + right + backspace + enter, letters, 13, "acd", 1, "acd ...."},
        {"del", "abcd", 8, 0, right + right + del + enter, letters, 13, "abd", 2, "abd ...."},
        {"del last character", "abcd", 8, 0, end + left + del + enter, letters, 13, "abc", 3, "abc ...."},
        {"ctrl+left", "abcd", 8, 0, right + right + ctrl_left + enter, letters, 13, "cd", 0, "cd      "},
        {"ctrl+right", "abcd", 8, 0, right + right + ctrl_right + enter, letters, 13, "ab", 2, "ab      "},
        // bytes a caller left past the terminator join the text once a
        // character is typed over it: End then goes past them
        {"typing over the terminator", std::string("ab\0cd", 5), 8, 1, typed("x") + end + typed("y") + enter,
         letters, 13, "abxcdy", 6, "abx..y.."},
        {"ctrl+left on first character", "abcd", 8, 0, ctrl_left + enter, letters, 13, "abcd", 0, "abcd    "},
        {"ctrl+right on first character", "abcd", 8, 0, ctrl_right + enter, letters, 13, "", 0, "        "},
        {"ctrl+left at end", "abcd", 8, 1, ctrl_left + typed("x") + enter, letters, 13, "x", 1, "x       "},
        {"49 of 50 in overwrite mode", "", 50, 0, typed(a49 + "zz") + enter, letters, 13, a49, 49,
         padded(a49, 50)},
        {"49 of 50 in insert mode", "", 50, 0, ins + typed(a49 + "zz") + enter, letters, 13, a49, 49,
         padded(a49, 50)},
        {"full text still replaced one by one", a49, 50, 0, typed(b49 + "c") + enter, letters, 13, b49, 49,
         padded(b49, 50)},
        {"full text takes no insert", a49, 50, 0, ins + typed("b") + right + typed("c") + enter, letters, 13,
         a49, 1, padded(a49, 50)},
        {"capacity 1 takes nothing", "", 1, 0, typed("a") + ins + typed("a") + enter, letters, 13, "", 0,
         "."},
        {"terminator that is allowed is typed", "", 8, 0, typed("a") + enter + typed("b") + esc,
         letters + "\r", 27, "a\rb", 3, "a.b....."},
        {"esc that is allowed is typed", "", 8, 0, esc + enter, letters + "\x1b", 13, "\x1b", 1,
         "\x1b......."},
        {"extended key equal to an allowed character is typed", "", 8, 0, up + enter, letters + "\xC8", 13,
         "\xC8", 1, "\xC8......."},
        {"upper-half character equal to Left acts as Left", "ab", 8, 1, Keys{0xCB} + typed("x") + enter,
         letters + "\xCB", 13, "ax", 2, "ax......"},
        {"codes above 255 are ignored", "", 8, 0, f11 + enter, letters + "\x05", 13, "", 0, "........"},
        {"character 255 is typed and shown", "", 8, 0, Keys{0xFF, 'a'} + enter, letters + "\xFF", 13,
         "\xFF"
         "a",
         2,
         "\xFF"
         "a......"},
        {"upper-half characters shift in insert mode", "\xE9\xFF", 8, 0, ins + typed("a") + enter,
         letters + "\xE9\xFF", 13, "a\xE9\xFF", 1, "a\xE9\xFF....."},
        {"esc in insert mode restores the shape", "ab", 8, 0, ins + esc, letters, 27, "ab", 0, "ab......"},
    };
    for (const EditCase& c : cases) {
        // A new machine for each case keeps leftover keys, screen contents and cursor shape from
        // leaking into the next one.
        ConsoleMachine m;
        const EditOutcome out = run_edit(m, c);
        expect_outcome(c, out, m);
    }
}

// The shape while the edit waits for each key: overwrite at the start,
// then insert and overwrite again at each Ins; the shape found at the
// start once it returns.
TEST(LineEditor, CursorShapesByModeAndVideoMode) {
    // Each pair is the start and end line of the cursor. Mode 7 has its own lines; the other modes
    // tried share one set.
    struct Case {
        uint8_t video_mode;
        std::pair<uint8_t, uint8_t> overwrite, insert;
    };
    const Case cases[] = {
        {7, {12, 13}, {8, 13}}, {3, {6, 7}, {2, 7}}, {2, {6, 7}, {2, 7}}, {0x0F, {6, 7}, {2, 7}}};
    for (const Case& c : cases) {
        ConsoleMachine m(c.video_mode);
        m.machine.video.cursor_start = saved_start;
        m.machine.video.cursor_end = saved_end;
        // One entry is handed over per wait, so the shape can be sampled between keys.
        std::vector<Keys> script = {ins, ins, ins, typed("a"), enter};
        std::size_t next = 0;
        std::vector<std::pair<uint8_t, uint8_t>> seen;
        // Runs when the editor wants a key and the queue is empty. It records the shape before
        // supplying anything, so each sample shows the effect of the keys before it.
        m.machine.keyboard.wait_for_input = [&](vpc::Machine& vm) {
            seen.emplace_back(vm.video.cursor_start, vm.video.cursor_end);
            if (next == script.size()) {
                return false;
            }
            vm.keyboard.queue.insert(vm.keyboard.queue.end(), script[next].begin(), script[next].end());
            ++next;
            return true;
        };
        char buffer[8] = {};
        EXPECT_EQ(edit_line(buffer, 8, field_row, field_column, "a", terminators.c_str(), 0), 13);
        // Five waits: before the first Ins, after each of the three, and after the typed 'a'. The
        // last two are equal because typing leaves the mode alone.
        const std::vector<std::pair<uint8_t, uint8_t>> want = {c.overwrite, c.insert, c.overwrite, c.insert,
                                                               c.insert};
        EXPECT_EQ(seen, want) << "mode " << int(c.video_mode);
        EXPECT_EQ(m.machine.video.cursor_start, saved_start);
        EXPECT_EQ(m.machine.video.cursor_end, saved_end);
        // a fresh edit starts in overwrite mode
        seen.clear();
        // The hook holds script, next and seen by reference, so resetting them is enough to reuse
        // it.
        script = {enter};
        next = 0;
        edit_line(buffer, 8, field_row, field_column, "a", terminators.c_str(), 0);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.overwrite);
    }
}

// Random key streams: after every key the text fits with a zero at its end
// and zeros after it, the cursor stands within the text or just after it,
// and the field on the screen shows the text followed by blanks.
TEST(LineEditor, RandomKeyStreamsKeepTheInvariantsAndTheField) {
    const std::vector<Keys> editing = {home, left, right, end, ins, del, ctrl_left, ctrl_right, backspace};
    const std::string allowed = "abcde\xE9\xFF";
    // None of these may be in the allowed set or be an editing key, so each must leave the text
    // unchanged. The last one has code 128 + 59 = 187.
    const std::vector<Keys> others = {typed("x"), typed("Z"), typed("1"), up, f11, {0, 59}};
    // The fixed seed and plain remainders give the same keys on each run, so a failure can be
    // repeated.
    std::mt19937 random(20261222);

    for (const int capacity : {1, 2, 5, 12, 50}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        ConsoleMachine m;
        for (int col = 0; col < 80; ++col) {
            // Blanks here, not dots: the field is expected to equal the text plus blanks from the
            // first wait on, before anything is drawn.
            m.put(field_row, col, ' ', 0x07);
        }
        // The brackets stand in the columns next to the field, so drawing one column too far on
        // either side destroys one of them.
        m.put(field_row, field_column - 1, '[', 0x07);
        m.put(field_row, field_column + capacity, ']', 0x07);
        std::vector<char> buffer(static_cast<std::size_t>(capacity + guard_bytes), 0);
        std::fill(buffer.end() - guard_bytes, buffer.end(), static_cast<char>(guard));

        int keys_left = 4000;
        int checks = 0;
        // Called from inside edit_line each time it waits, so the buffer and screen are seen live,
        // with the previous key fully handled.
        m.machine.keyboard.wait_for_input = [&](vpc::Machine& vm) {
            const std::string bytes(buffer.begin(), buffer.end());
            // The guard bytes are not zero, so a text that lost its terminator yields no position
            // within the capacity and fails the next check.
            const std::size_t length = bytes.find('\0');
            EXPECT_LT(length, static_cast<std::size_t>(capacity));
            for (std::size_t i = length; i < static_cast<std::size_t>(capacity); ++i) {
                EXPECT_EQ(bytes[i], '\0') << "byte " << i;
            }
            EXPECT_EQ(bytes.substr(static_cast<std::size_t>(capacity)),
                      std::string(guard_bytes, static_cast<char>(guard)));
            EXPECT_EQ(vm.video.cursor_row, field_row);
            EXPECT_GE(vm.video.cursor_column, field_column);
            // A cursor equal to length is allowed: that is where the next character is appended.
            EXPECT_LE(static_cast<std::size_t>(vm.video.cursor_column - field_column), length);
            std::string shown;
            // Reads capacity + 2 columns, brackets included. A cell is two bytes with the
            // character first, so row 10, column 19 is at offset (800 + 19) * 2 = 1638.
            for (int col = field_column - 1; col <= field_column + capacity; ++col) {
                shown.push_back(static_cast<char>(
                    vm.memory.read8(vpc::text_segment, static_cast<uint16_t>((field_row * 80 + col) * 2))));
            }
            const std::string text = bytes.substr(0, length);
            EXPECT_EQ(shown, "[" + padded(text, capacity, ' ') + "]");
            ++checks;
            if (::testing::Test::HasFailure()) {
                return false;  // stop at the first broken key
            }
            Keys key;
            // The count is tested before it drops, so 4000 random keys go out and the next wait
            // gets Enter, which ends the edit.
            if (keys_left-- == 0) {
                key = enter;
            } else {
                // Editing keys, allowed characters and ignored keys get about a third each, so the
                // text keeps growing and shrinking.
                const unsigned group = random() % 3;
                if (group == 0) {
                    key = editing[random() % editing.size()];
                } else if (group == 1) {
                    key = {static_cast<uint8_t>(allowed[random() % allowed.size()])};
                } else {
                    key = others[random() % others.size()];
                }
            }
            // Both bytes of an extended key are queued together, so no check runs between them.
            vm.keyboard.queue.insert(vm.keyboard.queue.end(), key.begin(), key.end());
            return true;
        };
        try {
            EXPECT_EQ(edit_line(buffer.data(), static_cast<int16_t>(capacity), field_row, field_column,
                                allowed.c_str(), terminators.c_str(), 0),
                      13);
        } catch (const vpc::KeysExhausted&) {
            // Reached when the hook returned false after a failed check; the count tells which key
            // of the repeatable stream to look at.
            ADD_FAILURE() << "stopped after " << checks << " keys";
        }
        // One check before each of the 4000 random keys and one before Enter; another total would
        // mean that a key was split or read without a wait.
        EXPECT_EQ(checks, 4001);
    }
}

}  // namespace
