// A small resident dictionary for tests: its marker at offset 0 of a DOS
// block of its own and a native far entry that serves codes 0 (fill the
// limits into the block at DS:BX), 1 (take them back) and 2 (the lower-case
// letters as word characters), recording what each call was handed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vpc/machine.h"

namespace test_support {

struct ResidentLimits {
    int16_t min_word_length = 1;
    int16_t min_before_hyphen = 2;
    int16_t min_after_hyphen = 3;
};

struct ResidentCall {
    uint8_t code;
    uint16_t ds;
    uint16_t bx;
    uint16_t si;
    uint16_t di;
};

struct TestResident {
    ResidentLimits limits;  // what code 0 gives
    ResidentLimits holds;   // what code 1 was last handed
    std::vector<ResidentCall> calls;
    uint16_t segment = 0;
};

inline constexpr char resident_signature[] = "OBAX-RESIDENT DICTIONARY";
inline constexpr uint16_t marker_signature_offset = 3;
inline constexpr uint16_t marker_entry_offset = 28;
inline constexpr uint16_t marker_entry_segment = 30;
inline constexpr uint16_t block_min_word_length = 0x0A;
inline constexpr uint16_t block_min_before = 0x0C;
inline constexpr uint16_t block_min_after = 0x0E;
inline constexpr uint16_t block_description = 0x76;
inline constexpr uint8_t resident_read_parameters = 0;
inline constexpr uint8_t resident_write_parameters = 1;
inline constexpr uint8_t resident_read_table = 2;
inline constexpr uint8_t table_not_a_word_character = 0xFF;

// Starts the resident on m; the returned record stays valid as long as the
// machine (its routine holds it).
inline std::shared_ptr<TestResident> start_test_resident(vpc::Machine& m, const ResidentLimits& limits) {
    auto resident = std::make_shared<TestResident>();
    resident->limits = limits;
    resident->holds = limits;
    uint16_t largest = 0;
    resident->segment = m.dos_memory.allocate(2, largest);
    EXPECT_NE(resident->segment, 0);
    TestResident* r = resident.get();
    const platform::FarAddress entry =
        m.rom_thunk([r](vpc::Machine& machine, platform::Registers& regs, platform::FarAddress) {
            const uint16_t ds = regs.ds;
            const auto at = [&regs](uint16_t offset) { return static_cast<uint16_t>(regs.bx + offset); };
            r->calls.push_back(ResidentCall{regs.ah(), regs.ds, regs.bx, regs.si, regs.di});
            switch (regs.ah()) {
            case resident_read_parameters:
                machine.memory.write16(ds, at(block_min_word_length),
                                       static_cast<uint16_t>(r->limits.min_word_length));
                machine.memory.write16(ds, at(block_min_before),
                                       static_cast<uint16_t>(r->limits.min_before_hyphen));
                machine.memory.write16(ds, at(block_min_after),
                                       static_cast<uint16_t>(r->limits.min_after_hyphen));
                machine.memory.write_block(ds, at(block_description), "test", 5);
                break;
            case resident_write_parameters:
                r->holds.min_word_length =
                    static_cast<int16_t>(machine.memory.read16(ds, at(block_min_word_length)));
                r->holds.min_before_hyphen =
                    static_cast<int16_t>(machine.memory.read16(ds, at(block_min_before)));
                r->holds.min_after_hyphen =
                    static_cast<int16_t>(machine.memory.read16(ds, at(block_min_after)));
                // a resident that takes the working values hands them out from now on
                r->limits = r->holds;
                break;
            case resident_read_table:
                for (int code = 0; code < 256; ++code) {
                    const bool letter = code >= 'a' && code <= 'z';
                    machine.memory.write8(ds, static_cast<uint16_t>(regs.si + code),
                                          letter ? 0 : table_not_a_word_character);
                }
                break;
            default: break;
            }
            regs.set_carry(false);
        });
    m.memory.write_block(resident->segment, marker_signature_offset, resident_signature,
                         sizeof resident_signature - 1);
    m.memory.write16(resident->segment, marker_entry_offset, entry.offset);
    m.memory.write16(resident->segment, marker_entry_segment, entry.segment);
    return resident;
}

}  // namespace test_support
