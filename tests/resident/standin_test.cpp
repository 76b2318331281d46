// The resident dictionary stand-in: found and served through the system's
// own link, configured through --resident settings, and kept to the
// caller's block and table when it is entered directly.
#include <gtest/gtest.h>

#include <cstring>

#include "resident/resident.h"
#include "support/on_system_support.h"

namespace {

using namespace silbora;

using namespace resident_test;
using components::ResidentSettings;
using platform::FarAddress;
using platform::Registers;

// The null check does not stop the test, because gtest's ASSERT macros need a void function, so a
// caller that uses the pointer checks it again. Other tests drop the pointer at once and still
// find the resident in memory; it is kept just to ask resident_holdings later.
std::shared_ptr<const components::RunningResident> start(vpc::Machine& m, const ResidentSettings& settings) {
    std::string error;
    auto resident = components::start_resident(m, settings, error);
    EXPECT_NE(resident, nullptr) << error;
    return resident;
}

std::string text_of(const char* chars) { return chars; }

std::string range(int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

TEST(ResidentStandin, ServesTheSystemsRunWithItsDefaults) {
    vpc::Machine m;
    std::vector<std::string> events;
    listen(m, events);
    const auto resident = start(m, ResidentSettings{});
    ASSERT_NE(resident, nullptr);
    ASSERT_EQ(m.dos_memory.blocks.size(), 1u);
    const uint16_t standin_segment = m.dos_memory.blocks.begin()->first;

    int16_t found = -1;
    ResidentBlock read{};
    std::string word_characters;
    std::string holds_while_running;
    // Each result starts at something other than what is expected, -1 where 0 is due and 0 where
    // -1 is due, so a body that did not run cannot pass.
    int16_t table_result = -1, code_3_result = -1, unknown_result = 0, restore_result = -1;
    // The records live in the program's data segment and are used inside this body. Whatever the
    // checks below need is copied to variables of the test, since they run after the program has
    // ended.
    on_system(m, [&] {
        auto* block = in_data_segment<ResidentBlock>();
        auto* saved = in_data_segment<ResidentBlock>();
        auto* table = in_data_segment<CharacterTable>();
        auto* text = static_cast<char*>(platform::fixed_storage(word_characters_size));
        found = find_resident(*block);
        read_resident_parameters(*block);
        read = *block;
        // The copy is taken before the limits change and carries the entry words with it, so the
        // last call can go through saved alone. The limits before and after the hyphen thus run 2
        // and 3, then 1 and 1, then 2 and 3 again.
        platform::copy_bytes(saved, block, sizeof *block);
        block->min_before_hyphen = 1;
        block->min_after_hyphen = 1;
        write_resident_parameters(*block);
        holds_while_running = components::resident_holdings(*resident);
        table_result = read_character_table(*block, *table);
        build_word_characters(*table, text);
        word_characters = text;
        code_3_result = resident_code_3(*block, table);
        unknown_result = resident_call(5, *block, block);
        restore_result = write_resident_parameters(*saved);
    });
    ASSERT_EQ(found, 0);
    EXPECT_EQ(read.entry_segment, standin_segment);
    EXPECT_EQ(read.min_word_length, 5);
    EXPECT_EQ(read.min_before_hyphen, 2);
    EXPECT_EQ(read.min_after_hyphen, 3);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.option_1, 0);
    EXPECT_EQ(read.option_2, 0);
    EXPECT_NE(text_of(read.description).find("dictionary"), std::string::npos) << read.description;
    EXPECT_EQ(table_result, 0);
    // The text is built from the table in ascending order of codes, so the expected string follows
    // them: 0x27, 0x2D, the capitals, the small letters, then the codes from 0x80 up.
    EXPECT_EQ(word_characters,
              "'-" + range('A', 'Z') + range('a', 'z') + range(0x80, 0x9A) + range(0xA0, 0xA5) + "\xE1");
    EXPECT_EQ(code_3_result, 0);
    EXPECT_EQ(unknown_result, -1);
    EXPECT_EQ(restore_result, 0);
    EXPECT_EQ(holds_while_running, "resident holds min_word_length=5 min_before_hyphen=1 min_after_hyphen=1");
    EXPECT_EQ(components::resident_holdings(*resident),
              "resident holds min_word_length=5 min_before_hyphen=2 min_after_hyphen=3");
    // One event for each call, in call order. Code 1 reports the two hyphen limits it was handed,
    // code 5 shows up as unknown although it is refused, and the scan by find_resident leaves no
    // event.
    const std::vector<std::string> expected_events = {
        "resident 0",         "resident 1 min_before_hyphen=1 min_after_hyphen=1", "resident 2", "resident 3",
        "resident 5 unknown", "resident 1 min_before_hyphen=2 min_after_hyphen=3",
    };
    std::vector<std::string> resident_events;
    for (const std::string& e : events) {
        if (e.rfind("resident", 0) == 0) {
            resident_events.push_back(e);
        }
    }
    EXPECT_EQ(resident_events, expected_events);
}

TEST(ResidentStandin, SettingsReachTheBlockAndTheTable) {
    vpc::Machine m;
    // Numbers may be written signed, unsigned or in hex and are read back as signed 16-bit values:
    // 0x8000 is 32768 and comes back as -32768, 65535 comes back as -1. The character set has a
    // range, a hex code, an escaped hyphen, an escaped backslash and a closing hyphen. The hyphen
    // is given twice but shows up once, as both set the same table entry.
    start(m, settings_from({{"min_word_length", "-1"},
                            {"min_before_hyphen", "0x8000"},
                            {"min_after_hyphen", "65535"},
                            {"status", "-2"},
                            {"option_1", "0x10"},
                            {"option_2", "-1"},
                            {"description", "Test words"},
                            {"characters", "a-c\\x80\\-\\\\-"},
                            {"segment", "0x9000"}}));
    EXPECT_EQ(m.dos_memory.blocks.count(0x9000), 1u);
    ResidentBlock read{};
    std::string word_characters;
    on_system(m, [&] {
        auto* block = in_data_segment<ResidentBlock>();
        auto* table = in_data_segment<CharacterTable>();
        auto* text = static_cast<char*>(platform::fixed_storage(word_characters_size));
        ASSERT_EQ(find_resident(*block), 0);
        read_resident_parameters(*block);
        read = *block;
        read_character_table(*block, *table);
        build_word_characters(*table, text);
        word_characters = text;
    });
    EXPECT_EQ(read.entry_segment, 0x9000);
    EXPECT_EQ(read.min_word_length, -1);
    EXPECT_EQ(read.min_before_hyphen, -32768);
    EXPECT_EQ(read.min_after_hyphen, -1);
    EXPECT_EQ(read.status, -2);
    EXPECT_EQ(read.option_1, 16);
    EXPECT_EQ(read.option_2, -1);
    EXPECT_STREQ(read.description, "Test words");
    EXPECT_EQ(word_characters, "-\\abc\x80");
}

TEST(ResidentStandin, AnEmptyCharacterSetMeansNoWordCharacters) {
    vpc::Machine m;
    start(m, settings_from({{"characters", ""}}));
    std::string word_characters = "unset";
    on_system(m, [&] {
        auto* block = in_data_segment<ResidentBlock>();
        auto* table = in_data_segment<CharacterTable>();
        auto* text = static_cast<char*>(platform::fixed_storage(word_characters_size));
        ASSERT_EQ(find_resident(*block), 0);
        read_character_table(*block, *table);
        build_word_characters(*table, text);
        word_characters = text;
    });
    EXPECT_EQ(word_characters, "");
}

TEST(ResidentStandin, SettingsThatAreRefused) {
    // Numbers are accepted from -32768 to 65535, the signed and unsigned 16-bit ranges together,
    // so 65536 and -32769 are the nearest values outside. Segments have tighter limits: 0x9000
    // works elsewhere in these tests, 0xA000 does not. A description of 394 characters leaves no
    // room for its closing zero, since the block has 512 bytes and the text starts at byte 118.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"min_word_length", ""},
        {"min_word_length", "65536"},
        {"min_word_length", "-32769"},
        {"min_word_length", "12a"},
        {"status", "0x"},
        {"status", "0x10000"},
        {"option_1", "--1"},
        {"segment", "-1"},
        {"segment", "0"},  // not "anywhere": the interrupt vectors
        {"segment", "0xA000"},
        {"characters", "z-a"},
        {"characters", "\\x00"},
        {"characters", "\\x4"},
        {"characters", "\\q"},
        {"description", std::string(394, 'x')},
        {"colour", "red"},
    };
    for (const auto& [field, value] : refused) {
        SCOPED_TRACE(field);
        SCOPED_TRACE(value);
        ResidentSettings settings;
        std::string error;
        EXPECT_FALSE(components::apply_resident_setting(settings, field, value, error));
        EXPECT_FALSE(error.empty());
    }
    ResidentSettings settings;
    std::string error;
    EXPECT_TRUE(components::apply_resident_setting(settings, "description", std::string(393, 'x'), error));
    EXPECT_TRUE(components::apply_resident_setting(settings, "min_word_length", "-32768", error));
    EXPECT_EQ(settings.min_word_length, -32768);
}

TEST(ResidentStandin, StartRefusals) {
    vpc::Machine m;
    std::string error;
    ResidentSettings below_dos;
    // The field is set directly, past apply_resident_setting, so the refusal has to come from
    // start_resident itself.
    below_dos.segment = 0x0040;
    below_dos.segment_given = true;
    EXPECT_EQ(components::start_resident(m, below_dos, error), nullptr);
    EXPECT_FALSE(error.empty());
    start(m, settings_from({{"segment", "0x2000"}}));
    error.clear();
    EXPECT_EQ(components::start_resident(m, ResidentSettings{}, error), nullptr) << "a second stand-in";
    EXPECT_FALSE(error.empty());

    vpc::Machine other;
    ASSERT_TRUE(other.dos_memory.allocate_at(0x2000, 4));
    EXPECT_EQ(components::start_resident(other, settings_from({{"segment", "0x2001"}}), error), nullptr);
}

// The stand-in entered directly, with a block and a table in the middle of
// memory that is otherwise a known pattern: nothing outside them changes.
TEST(ResidentStandin, TouchesOnlyTheBlockAndTheTable) {
    constexpr uint16_t standin_segment = 0x2000;
    constexpr uint16_t caller_segment = 0x4000;
    constexpr uint16_t block_at = 0x1000;
    constexpr uint16_t table_at = 0x3000;
    constexpr uint16_t stack_top = 0xFF00;
    constexpr uint8_t pattern = 0xC3;
    vpc::Machine m;
    start(m, settings_from({{"segment", "0x2000"}, {"description", std::string(393, 'd')}}));
    const FarAddress entry{m.memory.read16(standin_segment, marker_entry_offset),
                           m.memory.read16(standin_segment, marker_entry_segment)};

    struct Case {
        uint8_t code;
        bool carry;
        uint16_t changed_from, changed_to;  // the bytes that may change
    };
    const std::vector<Case> cases = {
        {0, false, block_at, block_at + 512},
        {1, false, 0, 0},
        {2, false, table_at, table_at + 256},
        {3, false, 0, 0},
        {9, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Filled again for every case, so that bytes written by an earlier code do not count
        // against the next.
        m.memory.fill(caller_segment, 0, pattern, 0x10000);
        Registers regs{};
        regs.ax = static_cast<uint16_t>(c.code << 8);
        regs.bx = block_at;
        regs.si = regs.di = table_at;
        regs.ds = regs.es = regs.ss = caller_segment;
        regs.sp = stack_top;
        m.far_call(entry, regs);
        EXPECT_EQ(regs.carry(), c.carry);
        for (uint32_t offset = 0; offset < 0x10000; ++offset) {
            // The far call itself pushes the return segment and offset, four bytes at 0xFEFC to
            // 0xFEFF. Any deeper use of the caller's stack would show up as a change.
            const bool may_change = (offset >= c.changed_from && offset < c.changed_to) ||
                                    (offset >= stack_top - 4u && offset < stack_top);
            if (!may_change) {
                ASSERT_EQ(m.memory.read8(caller_segment, static_cast<uint16_t>(offset)), pattern)
                    << "byte " << offset << " changed";
            }
        }
    }
    // the longest description ends on the block's last byte
    m.memory.fill(caller_segment, 0, pattern, 0x10000);
    // AX is left at zero, which selects code 0. The loop's code 1 handed over a block full of the
    // pattern, so this read also shows that the resident does not take its description from the
    // caller.
    Registers regs{};
    regs.bx = block_at;
    regs.ds = regs.ss = caller_segment;
    regs.sp = stack_top;
    m.far_call(entry, regs);
    EXPECT_EQ(m.memory.read8(caller_segment, block_at + 510), 'd');
    EXPECT_EQ(m.memory.read8(caller_segment, block_at + 511), 0);
}

}  // namespace
