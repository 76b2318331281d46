// Running the program on a test machine until it ends, and reading back
// what its screen shows (text mode, page 0 at B800:0000).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vpc/machine.h"

namespace test_support {

// The characters of a screen row, without its trailing blanks.
inline std::string row_text(const vpc::Machine& m, int row) {
    std::string s;
    for (int c = 0; c < vpc::screen_columns; ++c) {
        s.push_back(static_cast<char>(
            m.memory.read8(vpc::text_segment, static_cast<uint16_t>((row * vpc::screen_columns + c) * 2))));
    }
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

inline std::vector<std::string> screen_rows(const vpc::Machine& m) {
    std::vector<std::string> rows;
    rows.reserve(vpc::screen_rows);
    for (int row = 0; row < vpc::screen_rows; ++row) {
        rows.push_back(row_text(m, row));
    }
    return rows;
}

// Runs entry on m, its keys queued already; a machine fault or a program
// that asks for more keys than it was given fails the test.
inline vpc::RunResult run_to_end(vpc::Machine& m, int (*entry)()) {
    try {
        return vpc::run_program(m, entry);
    } catch (const vpc::MachineFault& fault) {
        ADD_FAILURE() << "machine fault: " << fault.what();
    } catch (const vpc::KeysExhausted&) {
        ADD_FAILURE() << "the program asked for more keys than the test gave";
    }
    return {};
}

}  // namespace test_support
