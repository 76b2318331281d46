// The hyphenation module stand-in, entered as the program enters it: its
// load image in an 8 KiB block, a far call with CX = function and ES:BX = a
// request in a caller's segment, a small resident found by its marker.
#include "components/module/module_standin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/module_rig_support.h"

namespace {

using namespace module_rig;

TEST(HyphenModule, LongestWordsKeepWithinTheResultBuffer) {
    Rig rig(ResidentLimits{1, 1, 1});
    ASSERT_EQ(rig.call(function_start), 1);
    struct Case {
        std::string word;
        uint16_t ax;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // 45 letters and 14 points at these limits: 60 bytes with the terminator
        {"pneumonoultramicroscopicsilicovolcanoconiosis", 0, ""},
        // 38 letters and 11 points: the 50 bytes exactly
        {"supercalifragilisticexpialidociousable", 1, "su-per-cal-ifrag-ilis-tic-ex-pi-ali-do-cious-able"},
        // 39 letters and 11 points: one byte too many
        {"supercalifragilisticexpialidociousaback", 0, ""},
        // 49 characters, the most a word can have, and no point
        {std::string(49, 'a'), 1, std::string(49, 'a')},
    };
    for (const Case& c : cases) {
        const Answer a = rig.hyphenate(bytes(c.word));
        EXPECT_EQ(a.ax, c.ax) << c.word;
        EXPECT_EQ(shown(a.result), c.shown) << c.word;
    }
}

TEST(HyphenModule, CharactersAreGivenBackAsTypedAndOddWordsGetNoResult) {
    Rig rig(ResidentLimits{1, 1, 1});
    ASSERT_EQ(rig.call(function_start), 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> word;
        uint16_t ax;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // capitals look up like their lower case and come back as typed
        {"capitals", bytes("HYPHENATION"), 1, "HY-PHEN-ATION"},
        {"lower case", bytes("hyphenation"), 1, "hy-phen-ation"},
        // code page 437: e acute is 82h, capital E acute 90h
        {"code page 437", {'r', 0x82, 's', 'u', 'm', 0x82}, 1, "r\x82-sum\x82"},
        {"capital e acute", {'R', 0x90, 'S', 'U', 'M', 0x90}, 1, "R\x90-SUM\x90"},
        {"one letter", bytes("a"), 1, "a"},
        {"a mark inside the word", {'a', 'b', mark, 'c', 'd'}, 0, ""},
        {"a terminator inside the word", {'a', 'b', 0, 'c', 'd'}, 0, ""},
        {"empty word", {}, 0, ""},
        {"longer than the word buffer", std::vector<uint8_t>(50, 'a'), 0, ""},
    };
    for (const Case& c : cases) {
        const Answer a = rig.hyphenate(c.word);
        EXPECT_EQ(a.ax, c.ax) << c.name;
        EXPECT_EQ(shown(a.result), c.shown) << c.name;
    }
}

TEST(HyphenModule, LimitsComeFromTheResidentAtFunctionsOneAndThree) {
    Rig rig(ResidentLimits{1, 2, 3});
    ASSERT_EQ(rig.call(function_start), 1);
    EXPECT_EQ(shown(rig.hyphenate(bytes("academy")).result), "acad-emy");
    // the resident now holds other values; function 3 takes them
    rig.resident->limits = ResidentLimits{1, 1, 1};
    ASSERT_EQ(rig.call(function_restart), 1);
    EXPECT_EQ(shown(rig.hyphenate(bytes("academy")).result), "a-cad-e-my");

    // the resident was asked with code 0 and the module's own block, at
    // both functions
    ASSERT_EQ(rig.resident->calls.size(), 2u);
    for (const test_support::ResidentCall& c : rig.resident->calls) {
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.ds, rig.module_segment);
        EXPECT_EQ(c.si, c.bx);
        EXPECT_EQ(c.di, c.bx);
        EXPECT_GE(c.bx, 0x100) << "the resident's block overlaps the load image";
    }
}

TEST(HyphenModule, TouchesNothingOfTheCallersButTheResultBuffer) {
    Rig rig(ResidentLimits{1, 1, 1});
    std::vector<uint8_t> before(0x10000);
    std::vector<uint8_t> after(0x10000);
    rig.m.memory.read_block(rig.caller_segment, 0, before.data(), before.size());
    ASSERT_EQ(rig.call(function_start), 1);
    ASSERT_EQ(rig.call(function_restart), 1);
    rig.m.memory.write_block(rig.caller_segment, word_offset, "syllable", 8);
    rig.m.memory.write16(rig.caller_segment, request_offset, 8);
    ASSERT_EQ(rig.call(function_hyphenate), 1);
    ASSERT_EQ(rig.call(function_finish), 1);
    rig.m.memory.read_block(rig.caller_segment, 0, after.data(), after.size());
    // what the test wrote (the word and its length) and the result buffer
    // may differ; below the stack top only the far return address
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool request_or_word = (i >= request_offset && i < request_offset + 2) ||
                                     (i >= word_offset && i < word_offset + buffer_size);
        const bool result = i >= result_offset && i < result_offset + buffer_size;
        const bool return_address = i >= caller_stack_top - 4u && i < caller_stack_top;
        if (!request_or_word && !result && !return_address) {
            ASSERT_EQ(before[i], after[i]) << "caller's byte " << i << " changed";
        }
    }
    EXPECT_EQ(rig.m.memory.read_text(rig.caller_segment, result_offset, buffer_size),
              "syl\x16"
              "la\x16"
              "ble");
}

TEST(HyphenModule, FunctionFourReleasesAndEveryCallIsTraced) {
    Rig rig(ResidentLimits{1, 1, 1});
    EXPECT_EQ(rig.hyphenate(bytes("syllable")).ax, 0) << "hyphenated before it was started";
    ASSERT_EQ(rig.call(function_start), 1);
    EXPECT_EQ(rig.hyphenate(bytes("syllable")).ax, 1);
    EXPECT_EQ(rig.call(function_finish), 1);
    EXPECT_EQ(rig.hyphenate(bytes("syllable")).ax, 0) << "hyphenated after function 4";
    EXPECT_EQ(rig.call(2), 0);
    const std::vector<std::string> expected = {
        "module 0 word_length=8 ax=0", "module 1 word_length=8 ax=1", "module 0 word_length=8 ax=1",
        "module 4 word_length=8 ax=1", "module 0 word_length=8 ax=0", "module 2 word_length=8 ax=0",
    };
    EXPECT_EQ(rig.trace, expected);
}

TEST(HyphenModule, WithoutAResidentItStartsWithThePatternsOwnLimits) {
    vpc::Machine m;
    components::install_hyphen_module(m);
    uint16_t largest = 0;
    const uint16_t segment = m.dos_memory.allocate(module_paragraphs, largest);
    const std::vector<uint8_t> image = read_file(SILBORA_DATA "/drive/QUILMAR/USDICT.DH1");
    m.memory.write_block(segment, 0, image.data(), image.size());
    m.memory.write_block(segment, request_offset + 16, "academy", 8);
    m.memory.write16(segment, request_offset, 7);
    m.memory.write16(segment, request_offset + exchange::request_word_offset, request_offset + 16);
    m.memory.write16(segment, request_offset + exchange::request_word_segment, segment);
    m.memory.write16(segment, request_offset + exchange::request_result_offset, request_offset + 32);
    m.memory.write16(segment, request_offset + exchange::request_result_segment, segment);
    const auto call = [&](uint16_t function) {
        Registers regs{};
        regs.cx = function;
        regs.es = segment;
        regs.bx = request_offset;
        regs.ss = segment;
        regs.sp = 0x1F00;
        m.far_call(FarAddress{0, segment}, regs);
        return regs.ax;
    };
    EXPECT_EQ(call(function_start), 0) << "no resident to read the limits from";
    EXPECT_EQ(call(function_hyphenate), 1);
    EXPECT_EQ(m.memory.read_text(segment, request_offset + 32, buffer_size),
              "acad\x16"
              "emy");
}

}  // namespace
