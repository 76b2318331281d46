// Fuzz target for the one-line editor under random key streams, on one
// virtual PC put back to its first state before each input:
//   byte 0   capacity, 1 + (byte % 60)
//   byte 1   row, byte % 25; byte 2 column, so that the field and the
//            blank after it stay on the row
//   byte 3   bit 0: start at the end of the text; the rest: length of the
//            text already in the buffer, at most capacity - 1
//   byte 4   which characters the editor takes (bits: a-z, A-Z, 0-9, space
//            and punctuation, 80h-FFh; none: no character at all)
//   the rest the keys, as DOS reads them (0 and a scan code for an
//            extended key; Ctrl-C, which DOS keeps for itself, left out);
//            Enter and Esc end an edit, and the editor is entered again on
//            the same buffer while keys are left
// Before every key the editor reads, and after every edit, it stops on: a
// text that does not end within the capacity, a character the editor does
// not take, a cursor outside the text or off the row, or a row on the
// screen that does not show the text followed by blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/line_editor.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "support.h"
#include "vpc/machine.h"
#include "vpc/snapshot.h"

namespace {

constexpr std::size_t header_bytes = 5;
constexpr int most_capacity = 60;
constexpr uint8_t start_at_end_bit = 0x01;
constexpr uint8_t takes_lower = 0x01;
constexpr uint8_t takes_upper = 0x02;
constexpr uint8_t takes_digits = 0x04;
constexpr uint8_t takes_punctuation = 0x08;
constexpr uint8_t takes_high = 0x10;
constexpr uint8_t escape_key = 27;
constexpr uint8_t ctrl_c = 3;
constexpr uint8_t blank = ' ';
constexpr const char* terminators = "\r\x1b";
constexpr std::size_t buffer_bytes = 64;
constexpr std::size_t set_bytes = 257;

using fuzz::fail;

struct Bench {
    vpc::Machine machine;
    std::unique_ptr<vpc::MachineSnapshot> fresh;
};

Bench& bench() {
    static Bench* b = [] {
        auto* made = new Bench;
        if (!vpc::load_program(made->machine, {})) {
            fail("the machine does not start");
        }
        made->fresh = std::make_unique<vpc::MachineSnapshot>(made->machine);
        return made;
    }();
    return *b;
}

// One input's edit: where it is and what it may hold.
struct Edit {
    char* buffer;
    char* allowed;
    int capacity;
    int row;
    int column;
    const uint8_t* keys;
    std::size_t key_count;
    std::size_t next_key;
};

void add_range(std::string& set, int first, int last) {
    for (int c = first; c <= last; ++c) {
        set.push_back(static_cast<char>(c));
    }
}

std::string allowed_set(uint8_t bits) {
    std::string set;
    if ((bits & takes_punctuation) != 0) {
        add_range(set, ' ', '/');
    }
    if ((bits & takes_digits) != 0) {
        add_range(set, '0', '9');
    }
    if ((bits & takes_upper) != 0) {
        add_range(set, 'A', 'Z');
    }
    if ((bits & takes_lower) != 0) {
        add_range(set, 'a', 'z');
    }
    if ((bits & takes_high) != 0) {
        add_range(set, 0x80, 0xFF);
    }
    return set;
}

bool allowed(const Edit& e, char c) {
    for (const char* a = e.allowed; *a != '\0'; ++a) {
        if (*a == c) {
            return true;
        }
    }
    return false;
}

uint8_t cell(const vpc::Machine& m, int row, int column) {
    return m.memory.read8(vpc::text_segment, static_cast<uint16_t>((row * vpc::screen_columns + column) * 2));
}

// The text: terminated within the capacity, every character one the
// editor takes, shown on its row and followed there by blanks (or cells
// never written) up to the field's end.
int check_text(const vpc::Machine& m, const Edit& e) {
    int length = 0;
    while (length < e.capacity && e.buffer[length] != '\0') {
        if (!allowed(e, e.buffer[length])) {
            fail("a character the editor does not take is in the text");
        }
        ++length;
    }
    if (length >= e.capacity) {
        fail("the text does not end within the capacity");
    }
    for (int i = 0; i < e.capacity; ++i) {
        const uint8_t shown = cell(m, e.row, e.column + i);
        const bool ok =
            i < length ? shown == static_cast<uint8_t>(e.buffer[i]) : shown == blank || shown == 0;
        if (!ok) {
            fail("the row does not show the text");
        }
    }
    return length;
}

void check_before_key(const vpc::Machine& m, const Edit& e) {
    const int length = check_text(m, e);
    if (m.video.cursor_row != e.row || m.video.cursor_column < e.column ||
        m.video.cursor_column > e.column + length) {
        fail("the cursor is outside the text");
    }
}

void run_one(const uint8_t* data, std::size_t size) {
    vpc::Machine& m = bench().machine;
    bench().fresh->restore(m);
    vpc::bind_machine(&m);
    platform::runtime_start();

    Edit e{};
    e.capacity = 1 + data[0] % most_capacity;
    e.row = data[1] % vpc::screen_rows;
    // the field, and the blank written after it, left of the last column
    e.column = data[2] % (vpc::screen_columns - e.capacity);
    const bool start_at_end = (data[3] & start_at_end_bit) != 0;
    const std::string set = allowed_set(data[4]);
    e.buffer = static_cast<char*>(platform::fixed_storage(buffer_bytes));
    e.allowed = static_cast<char*>(platform::fixed_storage(set_bytes));
    for (std::size_t i = 0; i < set.size(); ++i) {
        e.allowed[i] = set[i];
    }
    e.allowed[set.size()] = '\0';
    const int length = set.empty() ? 0 : (data[3] >> 1) % e.capacity;
    for (int i = 0; i < length; ++i) {
        e.buffer[i] = set[static_cast<std::size_t>(i) % set.size()];
    }
    e.buffer[length] = '\0';
    e.keys = data + header_bytes;
    e.key_count = size - header_bytes;

    // the keys one at a time, each read checked; Esc once they are gone
    m.keyboard.wait_for_input = [&e](vpc::Machine& machine) {
        check_before_key(machine, e);
        while (e.next_key < e.key_count && e.keys[e.next_key] == ctrl_c) {
            ++e.next_key;
        }
        const uint8_t key = e.next_key < e.key_count ? e.keys[e.next_key] : escape_key;
        ++e.next_key;
        machine.keyboard.queue.push_back(key);
        return true;
    };
    do {
        const int16_t key =
            silbora::edit_line(e.buffer, static_cast<int16_t>(e.capacity), static_cast<int16_t>(e.row),
                               static_cast<int16_t>(e.column), e.allowed, terminators, start_at_end ? 1 : 0);
        if (key != '\r' && key != escape_key) {
            fail("the edit ended on a key that is no terminator");
        }
        check_text(m, e);
    } while (e.next_key < e.key_count);
    m.keyboard.wait_for_input = nullptr;
    vpc::bind_machine(nullptr);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < header_bytes) {
        return 0;
    }
    fuzz::on_machine([&] { run_one(data, size); });
    return 0;
}
