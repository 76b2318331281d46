// The resident link on the virtual PC: the marker scan over raw memory, the
// gate's register contract as a test routine sees it, the wrappers, and the
// building of word_characters.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "resident/resident.h"
#include "support/on_system_support.h"

namespace {

using namespace silbora;

using namespace resident_test;
using platform::FarAddress;
using platform::Registers;

struct Marker {
    uint16_t segment;
    uint16_t entry_offset;
    uint16_t entry_segment;
    int differing_byte = -1;  // index into the signature, or -1
};

// A marker with bytes 0 to 2 and 27 holding junk, which the scan ignores.
void write_marker(vpc::Machine& m, const Marker& marker) {
    constexpr uint8_t junk = 0xA5;
    m.memory.fill(marker.segment, 0, junk, 32);
    m.memory.write_block(marker.segment, marker_signature, signature, signature_length);
    if (marker.differing_byte >= 0) {
        const auto at = static_cast<uint16_t>(marker_signature + marker.differing_byte);
        // the same letter in lower case, or a blank turned into an underscore
        const uint8_t c = m.memory.read8(marker.segment, at);
        m.memory.write8(marker.segment, at, c == ' ' ? '_' : static_cast<uint8_t>(c | 0x20));
    }
    m.memory.write16(marker.segment, marker_entry_offset, marker.entry_offset);
    m.memory.write16(marker.segment, marker_entry_segment, marker.entry_segment);
}

struct Found {
    int16_t result;
    ResidentBlock block;
};

// find_resident on a block that starts filled with a pattern.
Found find_on(vpc::Machine& m) {
    Found found{};
    on_system(m, [&found] {
        auto* block = in_data_segment<ResidentBlock>();
        std::memset(block, 0x5A, sizeof *block);
        found.result = find_resident(*block);
        found.block = *block;
    });
    return found;
}

TEST(FindResident, TakesTheFirstMarkerInsideTheRange) {
    struct Case {
        const char* name;
        std::vector<Marker> markers;
        std::optional<FarAddress> entry;  // nullopt: not found
    };
    const std::vector<Case> cases = {
        {"below the range", {{0x003F, 0x1111, 0x2222}}, std::nullopt},
        {"first paragraph", {{0x0040, 0x1111, 0x2222}}, FarAddress{0x1111, 0x2222}},
        {"last paragraph", {{0x9000, 0x3333, 0x4444}}, FarAddress{0x3333, 0x4444}},
        {"past the range", {{0x9001, 0x3333, 0x4444}}, std::nullopt},
        {"lower of two", {{0x8000, 0x0001, 0x0002}, {0x7F00, 0x0003, 0x0004}}, FarAddress{0x0003, 0x0004}},
        {"first byte differs", {{0x5000, 0x1111, 0x2222, 0}}, std::nullopt},
        {"last byte differs", {{0x5000, 0x1111, 0x2222, 23}}, std::nullopt},
        {"blank differs", {{0x5000, 0x1111, 0x2222, 13}}, std::nullopt},
        {"entry segment FFFF", {{0x5000, 0x1111, 0xFFFF}}, std::nullopt},
        // the scan stops at the first marker, even one that is no use
        {"FFFF hides a later marker", {{0x5000, 0x1111, 0xFFFF}, {0x6000, 0x3333, 0x4444}}, std::nullopt},
        {"offset FFFF is fine", {{0x5000, 0xFFFF, 0x1234}}, FarAddress{0xFFFF, 0x1234}},
        {"none at all", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vpc::Machine m;
        for (const Marker& marker : c.markers) {
            write_marker(m, marker);
        }
        const Found found = find_on(m);
        if (c.entry) {
            EXPECT_EQ(found.result, 0);
            EXPECT_EQ(found.block.entry_offset, c.entry->offset);
            EXPECT_EQ(found.block.entry_segment, c.entry->segment);
        } else {
            EXPECT_EQ(found.result, -1);
            ResidentBlock untouched;
            std::memset(&untouched, 0x5A, sizeof untouched);
            EXPECT_EQ(std::memcmp(&found.block, &untouched, sizeof untouched), 0) << "block changed";
        }
    }
}

TEST(FindResident, ScansTheProgramsOwnMemoryWithoutFindingItsReferenceCopy) {
    vpc::Machine m;
    ASSERT_TRUE(vpc::load_program(m, {}));
    const uint16_t ds = m.program.psp_segment;
    // the scan covers the data segment, where the reference copy lies
    ASSERT_GE(ds, 0x0040);
    ASSERT_LE(ds + 0x0FFF, 0x9000);
    EXPECT_EQ(find_on(m).result, -1);
    // a second scan in the same run after the first one's copy is gone
    int16_t second = 0;
    on_system(m, [&second] {
        auto* block = in_data_segment<ResidentBlock>();
        find_resident(*block);
        second = find_resident(*block);
    });
    EXPECT_EQ(second, -1);

    // and a marker inside the data segment is found like any other
    const auto inside = static_cast<uint16_t>(ds + 0x0E00);
    write_marker(m, {inside, 0x0010, 0x0020});
    const Found found = find_on(m);
    EXPECT_EQ(found.result, 0);
    EXPECT_EQ(found.block.entry_segment, 0x0020);
}

// ---- the gate

struct Seen {
    int calls = 0;
    Registers regs{};
};

// A routine at a thunk in its own paragraph that records what it is given
// and returns with the carry flag chosen by the test.
FarAddress test_resident(vpc::Machine& m, uint16_t segment, Seen& seen, const bool& carry) {
    const uint16_t number = m.register_native([&seen, &carry](vpc::Machine&, Registers& regs, FarAddress) {
        ++seen.calls;
        seen.regs = regs;
        regs.set_carry(carry);
    });
    m.write_thunk(segment, 0, number);
    return FarAddress{0, segment};
}

TEST(ResidentCall, RegisterContract) {
    vpc::Machine m;
    Seen seen;
    bool carry = false;
    const FarAddress entry = test_resident(m, 0x9800, seen, carry);

    struct Call {
        const char* name;
        uint16_t code;
        bool carry;
        int16_t result;
    };
    const std::vector<Call> calls = {
        {"code 0", 0, false, 0},
        {"code 3 with carry", 3, true, -1},
        {"only the low byte of the code", 0x0102, false, 0},
        {"unknown code refused", 0x7F, true, -1},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        carry = call.carry;
        uint16_t block_offset = 0;
        uint16_t buffer_offset = 0;
        uint16_t ds = 0;
        int16_t result = 0;
        on_system(m, [&] {
            auto* block = in_data_segment<ResidentBlock>();
            auto* buffer = in_data_segment<CharacterTable>();
            block->entry_offset = entry.offset;
            block->entry_segment = entry.segment;
            block_offset = platform::data_offset(block);
            buffer_offset = platform::data_offset(buffer);
            ds = platform::data_segment();
            result = resident_call(static_cast<int16_t>(call.code), *block, buffer);
        });
        EXPECT_EQ(result, call.result);
        EXPECT_EQ(seen.regs.ah(), call.code & 0xFF);
        EXPECT_EQ(seen.regs.al(), 0);
        EXPECT_EQ(seen.regs.bx, block_offset);
        EXPECT_EQ(seen.regs.si, buffer_offset);
        EXPECT_EQ(seen.regs.di, buffer_offset);
        EXPECT_EQ(seen.regs.ds, ds);
        EXPECT_NE(block_offset, buffer_offset);
    }
    EXPECT_EQ(seen.calls, static_cast<int>(calls.size()));
}

TEST(ResidentCall, WrappersPassTheirCodeAndBuffer) {
    vpc::Machine m;
    std::vector<Registers> seen;
    // this resident scribbles over the entry words when it fills the block
    const uint16_t number = m.register_native([&seen](vpc::Machine& machine, Registers& regs, FarAddress) {
        seen.push_back(regs);
        if (regs.ah() == 0) {
            machine.memory.write16(regs.ds, static_cast<uint16_t>(regs.bx + 6), 0xDEAD);
            machine.memory.write16(regs.ds, static_cast<uint16_t>(regs.bx + 8), 0xBEEF);
        }
        regs.set_carry(regs.ah() == 2);
    });
    m.write_thunk(0x9800, 0x10, number);

    struct Offsets {
        uint16_t block, copy, table, buffer;
    } at{};
    int16_t write_result = 0, table_result = 0, code_3_result = 0, copy_result = 0;
    FarAddress after_read{};
    on_system(m, [&] {
        auto* block = in_data_segment<ResidentBlock>();
        auto* copy = in_data_segment<ResidentBlock>();
        auto* table = in_data_segment<CharacterTable>();
        auto* buffer = in_data_segment<CharacterTable>();
        block->entry_offset = 0x10;
        block->entry_segment = 0x9800;
        at = {platform::data_offset(block), platform::data_offset(copy), platform::data_offset(table),
              platform::data_offset(buffer)};
        read_resident_parameters(*block);
        after_read = {block->entry_offset, block->entry_segment};
        platform::copy_bytes(copy, block, sizeof *block);
        write_result = write_resident_parameters(*block);
        table_result = read_character_table(*block, *table);
        code_3_result = resident_code_3(*block, buffer);
        copy_result = write_resident_parameters(*copy);
    });
    // code 0 keeps the entry that was found, whatever the resident wrote
    EXPECT_EQ(after_read.offset, 0x10);
    EXPECT_EQ(after_read.segment, 0x9800);
    ASSERT_EQ(seen.size(), 5u);
    const struct {
        uint8_t code;
        uint16_t bx, si;
    } expected[] = {{0, at.block, at.block},
                    {1, at.block, at.block},
                    {2, at.block, at.table},
                    {3, at.block, at.buffer},
                    {1, at.copy, at.copy}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].ah(), expected[i].code);
        EXPECT_EQ(seen[i].bx, expected[i].bx);
        EXPECT_EQ(seen[i].si, expected[i].si);
        EXPECT_EQ(seen[i].di, expected[i].si);
    }
    EXPECT_EQ(write_result, 0);
    EXPECT_EQ(table_result, -1);
    EXPECT_EQ(code_3_result, 0);
    // the whole copy reaches the resident through its own entry words
    EXPECT_EQ(copy_result, 0);
}

// ---- word_characters

TEST(BuildWordCharacters, Tables) {
    struct Case {
        const char* name;
        std::function<bool(int)> word;  // which codes are not 0xFF
        std::string expected;
    };
    std::string all_but_0;
    for (int c = 1; c < 256; ++c) {
        all_but_0.push_back(static_cast<char>(c));
    }
    const std::vector<Case> cases = {
        {"a to z", [](int c) { return c >= 'a' && c <= 'z'; }, "abcdefghijklmnopqrstuvwxyz"},
        {"every code but 0", [](int c) { return c != 0; }, all_but_0},
        {"code 0 too: empty", [](int) { return true; }, ""},
        {"nothing", [](int) { return false; }, ""},
        {"ends and accents", [](int c) { return c == 1 || c == 0x82 || c == 255 || c == 'Z'; },
         "\x01Z\x82\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterTable table{};
        for (int code = 0; code < 256; ++code) {
            // any value but 0xFF marks a word character
            table.entries[code] = c.word(code) ? static_cast<uint8_t>(code % 0xFF) : not_a_word_character;
        }
        char text[word_characters_size + 1];
        std::memset(text, '#', sizeof text);
        build_word_characters(table, text);
        EXPECT_EQ(std::string(text), c.expected);
        EXPECT_EQ(text[word_characters_size], '#') << "wrote past the buffer";
    }
}

}  // namespace
