// A machine with the hyphenation module stand-in loaded as the program
// loads it, and a caller's segment holding the request and its two
// buffers; shared by the module's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/module/module_standin.h"
#include "contracts/module.h"
#include "support/test_resident_support.h"

namespace module_rig {

using platform::FarAddress;
using platform::Registers;
using test_support::ResidentLimits;

namespace exchange = contracts::module;
using exchange::function_finish;
using exchange::function_hyphenate;
using exchange::function_restart;
using exchange::function_start;
using exchange::module_paragraphs;
// Sets up one machine per Rig and carries requests to the module and answers back. The constructor
// loads the image and writes the request's two far pointers once; after that hyphenate changes
// only the length and the buffers' contents, and call passes the request's address in registers.
// Request, word, result and stack share the caller's segment, so these offsets must keep the
// blocks apart. The constructor calls no module function, which leaves the order of those calls to
// the test.
constexpr uint16_t request_offset = 0x0100;
constexpr uint16_t word_offset = 0x0200;
constexpr uint16_t result_offset = 0x0300;
constexpr uint16_t caller_stack_top = 0xFFF0;
constexpr std::size_t buffer_size = exchange::buffer_size;
constexpr std::size_t guard_size = 16;
// Not zero, so a result left without a terminator can't seem to end in the untouched part of the
// buffer.
constexpr uint8_t guard_byte = 0xA5;
constexpr uint8_t mark = exchange::mark_hyphen;

// A file that can't be opened gives an empty vector, which the constructor's check reports.
inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// With ax 0 the result is not read and stays empty.
struct Answer {
    uint16_t ax;
    std::vector<uint8_t> result;  // up to the terminator
};

// A machine with the module loaded and a caller's segment holding the
// request and the two 50-byte buffers.
class Rig {
public:
    explicit Rig(const ResidentLimits& limits) {
        components::install_hyphen_module(m);
        resident = test_support::start_test_resident(m, limits);
        uint16_t largest = 0;
        module_segment = m.dos_memory.allocate(module_paragraphs, largest);
        // 0x1000 paragraphs are 64 KB, so every 16-bit offset, the stack top included, lies inside
        // the block.
        caller_segment = m.dos_memory.allocate(0x1000, largest);
        const std::vector<uint8_t> image = read_file(SILBORA_DATA "/drive/QUILMAR/USDICT.DH1");
        EXPECT_FALSE(image.empty());
        EXPECT_LE(image.size(), exchange::module_bytes);
        m.memory.write_block(module_segment, 0, image.data(), image.size());
        m.memory.write16(caller_segment, request_offset + exchange::request_word_offset, word_offset);
        m.memory.write16(caller_segment, request_offset + exchange::request_word_segment, caller_segment);
        m.memory.write16(caller_segment, request_offset + exchange::request_result_offset, result_offset);
        m.memory.write16(caller_segment, request_offset + exchange::request_result_segment, caller_segment);
        // Set last, so events of the setup are not collected. The function holds this, so a Rig
        // must stay where it was built: a copy's machine would still write to the first one's
        // trace.
        m.trace = [this](const std::string& line) { trace.push_back(line); };
    }

    // CX selects the function, ES:BX points at the request, and the entry is the first byte of the
    // image. AX comes back in the same register record.
    uint16_t call(uint16_t function) {
        Registers regs{};
        regs.cx = function;
        regs.es = caller_segment;
        regs.bx = request_offset;
        regs.ds = caller_segment;
        regs.ss = caller_segment;
        regs.sp = caller_stack_top;
        m.far_call(FarAddress{0, module_segment}, regs);
        return regs.ax;
    }

    // Function 0 for word; the bytes after the 50-byte buffer must stay as
    // they were.
    Answer hyphenate(const std::vector<uint8_t>& word) {
        // Clears what a longer word before this one left behind.
        m.memory.fill(caller_segment, word_offset, 0, buffer_size);
        m.memory.write_block(caller_segment, word_offset, word.data(),
                             word.size() < buffer_size ? word.size() : buffer_size);
        // The length is the word's full size even when the copy was cut: 60 bytes put 50 in the
        // buffer and 60 in the request, so a test can hand over a length beyond the buffer.
        m.memory.write16(caller_segment, request_offset, static_cast<uint16_t>(word.size()));
        // Fills buffer and guard alike, 66 bytes from 0x0300 to 0x0341; the last 16 are compared
        // after the call.
        m.memory.fill(caller_segment, result_offset, guard_byte, buffer_size + guard_size);
        Answer a{call(function_hyphenate), {}};
        for (std::size_t i = 0; i < guard_size; ++i) {
            EXPECT_EQ(m.memory.read8(caller_segment, static_cast<uint16_t>(result_offset + buffer_size + i)),
                      guard_byte)
                << "written past the result buffer";
        }
        if (a.ax != 0) {
            const std::string text = m.memory.read_text(caller_segment, result_offset, buffer_size);
            EXPECT_LT(text.size(), buffer_size) << "no terminator inside the result buffer";
            a.result = bytes(text);
        }
        return a;
    }

    vpc::Machine m;
    // The resident's routine works through a plain pointer to this record, so it has to be held
    // for as long as the machine may call the resident.
    std::shared_ptr<test_support::TestResident> resident;
    uint16_t module_segment = 0;
    uint16_t caller_segment = 0;
    std::vector<std::string> trace;
};

// A '-' that belongs to the word looks the same as a mark here; compare the bytes where that
// matters.
inline std::string shown(const std::vector<uint8_t>& marked) {
    std::string s;
    for (uint8_t c : marked) {
        s.push_back(c == mark ? '-' : static_cast<char>(c));
    }
    return s;
}

}  // namespace module_rig
