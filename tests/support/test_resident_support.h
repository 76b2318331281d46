// A small resident dictionary for tests: its marker at offset 0 of a DOS
// block of its own and a native far entry that serves codes 0 (fill the
// limits into the block at DS:BX), 1 (take them back) and 2 (the lower-case
// letters as word characters), recording what each call was handed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "contracts/resident.h"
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

namespace layout = contracts::resident;

// Starts the resident on m; the returned record stays valid as long as the
// machine (its routine holds it). A resident that adopts what it is handed
// gives the limits of code 1 from then on; one that does not keeps its own.
inline std::shared_ptr<TestResident> start_test_resident(vpc::Machine& m, const ResidentLimits& limits,
                                                         bool adopts_written = true) {
    auto resident = std::make_shared<TestResident>();
    resident->limits = limits;
    resident->holds = limits;
    uint16_t largest = 0;
    resident->segment = m.dos_memory.allocate(2, largest);
    EXPECT_NE(resident->segment, 0);
    TestResident* r = resident.get();
    const platform::FarAddress entry = m.rom_thunk(
        [r, adopts_written](vpc::Machine& machine, platform::Registers& regs, platform::FarAddress) {
            const uint16_t ds = regs.ds;
            const auto at = [&regs](uint16_t offset) { return static_cast<uint16_t>(regs.bx + offset); };
            r->calls.push_back(ResidentCall{regs.ah(), regs.ds, regs.bx, regs.si, regs.di});
            switch (regs.ah()) {
            case layout::function_read_parameters:
                machine.memory.write16(ds, at(layout::block_min_word_length),
                                       static_cast<uint16_t>(r->limits.min_word_length));
                machine.memory.write16(ds, at(layout::block_min_before_hyphen),
                                       static_cast<uint16_t>(r->limits.min_before_hyphen));
                machine.memory.write16(ds, at(layout::block_min_after_hyphen),
                                       static_cast<uint16_t>(r->limits.min_after_hyphen));
                machine.memory.write_block(ds, at(layout::block_description), "test", 5);
                break;
            case layout::function_write_parameters:
                r->holds.min_word_length =
                    static_cast<int16_t>(machine.memory.read16(ds, at(layout::block_min_word_length)));
                r->holds.min_before_hyphen =
                    static_cast<int16_t>(machine.memory.read16(ds, at(layout::block_min_before_hyphen)));
                r->holds.min_after_hyphen =
                    static_cast<int16_t>(machine.memory.read16(ds, at(layout::block_min_after_hyphen)));
                if (adopts_written) {
                    r->limits = r->holds;
                }
                break;
            case layout::function_read_table:
                for (int code = 0; code < layout::table_size; ++code) {
                    const bool letter = code >= 'a' && code <= 'z';
                    machine.memory.write8(ds, static_cast<uint16_t>(regs.si + code),
                                          letter ? layout::word_character : layout::not_a_word_character);
                }
                break;
            default: break;
            }
            regs.set_carry(false);
        });
    constexpr layout::Signature signature = layout::joined_signature();
    m.memory.write_block(resident->segment, layout::marker_signature, signature.bytes,
                         sizeof signature.bytes);
    m.memory.write16(resident->segment, layout::marker_entry_offset, entry.offset);
    m.memory.write16(resident->segment, layout::marker_entry_segment, entry.segment);
    return resident;
}

}  // namespace test_support
