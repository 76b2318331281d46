// The message catalogue: up to 16 groups of numbered texts, each loaded
// from one message file, and the lookup that answers every request, with a
// fallback line for a message that is not loaded.
//
// The file is read through the message reader (INT 21h 3Dh, 3Fh, 3Eh via
// the run-time); texts live on the run-time's heap until the program ends.
#include "messages/message_reader.h"
#include "messages/messages.h"
#include "platform/platform.h"

namespace silbora {

namespace {

constexpr uint8_t max_groups = 16;
constexpr std::size_t fallback_size = 60;
// The fallback line: "UNDEFINED MESSAGE, group = G   message = N\n", each
// number in decimal with its sign when negative.
constexpr char fallback_start[] = "UNDEFINED MESSAGE, group = ";
constexpr char fallback_middle[] = "   message = ";
constexpr char fallback_end = '\n';
constexpr std::size_t widest_number = 6;  // -32768
static_assert(sizeof fallback_start - 1 + widest_number + sizeof fallback_middle - 1 + widest_number + 2 <=
              fallback_size);
constexpr uint8_t eight_bit_mode = '8';
constexpr uint8_t mask_8_bit = 0xFF;
constexpr uint8_t mask_7_bit = 0x7F;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t line_feed = 10;
constexpr int16_t end_of_data = -1;
constexpr int16_t load_bad_count = -1;
constexpr int16_t load_no_memory = -3;
constexpr int16_t load_groups_full = -4;

struct MessageGroup {
    char** texts;    // count entries; entry k is message k
    uint16_t count;  // 0 while the slot holds no loaded group
};

struct MessageCatalog {
    uint8_t group_count;
    MessageGroup groups[max_groups];
    char fallback_text[fallback_size];
    // the request whose fallback line fallback_text holds; formatting the
    // same line again would write the same bytes
    bool fallback_made;
    int16_t fallback_group;
    int16_t fallback_number;
};

MessageCatalog catalog;

// Writes value in decimal, '-' first when negative; returns the place after it.
char* put_decimal(char* to, int16_t value) {
    auto magnitude = static_cast<uint16_t>(value);
    if (value < 0) {
        *to++ = '-';
        magnitude = static_cast<uint16_t>(0U - magnitude);
    }
    char reversed[widest_number];
    std::size_t n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude = static_cast<uint16_t>(magnitude / 10);
    } while (magnitude != 0);
    while (n > 0) {
        *to++ = reversed[--n];
    }
    return to;
}

// Writes the fallback line of group and number into fallback_text: the
// line and its terminator, the bytes past it as they were. The start is
// the same for every request, so only a first line writes it.
void make_fallback(MessageCatalog& c, int16_t group, int16_t number) {
    char* to = c.fallback_text;
    if (!c.fallback_made) {
        platform::copy_bytes(to, fallback_start, sizeof fallback_start - 1);
    }
    to = put_decimal(to + sizeof fallback_start - 1, group);
    platform::copy_bytes(to, fallback_middle, sizeof fallback_middle - 1);
    to = put_decimal(to + sizeof fallback_middle - 1, number);
    *to++ = fallback_end;
    *to = '\0';
}

// Gives back everything a failed load took for group: its texts and table.
void release_group(MessageGroup& group, int16_t filled) {
    for (int16_t k = 0; k < filled; ++k) {
        platform::heap_release(group.texts[k]);
    }
    platform::heap_release(group.texts);
    group = MessageGroup{};
}

// The mode byte and the rest of the header line.
void read_header() {
    const int16_t mode = next_byte();
    set_mode_mask(mode >= 0 && (mode & mask_7_bit) == eight_bit_mode ? mask_8_bit : mask_7_bit);
    for (;;) {
        const int16_t byte = next_byte();
        if (byte == end_of_data || byte == 0) {
            return;
        }
        const int16_t low = static_cast<int16_t>(byte & mask_7_bit);
        if (low == carriage_return || low == line_feed) {
            return;
        }
    }
}

}  // namespace

void reset_message_catalog() { catalog = MessageCatalog{}; }

int16_t load_messages(const char* name, int16_t count) {
    if (catalog.group_count == max_groups) {
        return load_groups_full;
    }
    if (count <= 0) {
        return load_bad_count;
    }
    const uint8_t g = catalog.group_count;
    MessageGroup& group = catalog.groups[g];
    group.texts =
        static_cast<char**>(platform::heap_allocate_zeroed(static_cast<std::size_t>(count) * sizeof(char*)));
    if (group.texts == nullptr) {
        return load_no_memory;
    }
    const int16_t opened = open_reader(name);
    if (opened != 0) {
        release_group(group, 0);
        return opened;
    }
    read_header();
    // recorded now, but not counted as loaded until every text is in
    group.count = static_cast<uint16_t>(count);

    char line[message_line_size];
    for (int16_t k = 0; k < count; ++k) {
        platform::fill_bytes(line, 0, sizeof line);
        const int16_t units = read_message_line(line, message_line_size);
        if (units < 0) {
            close_reader();
            release_group(group, k);
            return units;
        }
        auto* text = static_cast<char*>(platform::heap_allocate(static_cast<std::size_t>(units) + 1));
        if (text == nullptr) {
            close_reader();
            release_group(group, k);
            return load_no_memory;
        }
        platform::copy_bytes(text, line, static_cast<std::size_t>(units) + 1);
        group.texts[k] = text;
    }
    close_reader();
    ++catalog.group_count;
    return g;
}

const char* get_message(int16_t group, int16_t number) {
    if (!catalog.fallback_made || group != catalog.fallback_group || number != catalog.fallback_number) {
        make_fallback(catalog, group, number);
        catalog.fallback_made = true;
        catalog.fallback_group = group;
        catalog.fallback_number = number;
    }
    const auto g = static_cast<uint16_t>(group);
    if (g >= catalog.group_count) {
        return catalog.fallback_text;
    }
    const MessageGroup& loaded = catalog.groups[g];
    if (static_cast<uint16_t>(number) >= loaded.count) {
        return catalog.fallback_text;
    }
    return loaded.texts[static_cast<uint16_t>(number)];
}

}  // namespace silbora
