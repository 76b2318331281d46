// Runs a piece of test code as the program on a virtual PC, so that it can
// call the system's resident link with records in the data segment.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vpc/machine.h"

namespace resident_test {

inline std::function<void()>& system_body() {
    static std::function<void()> body;
    return body;
}

inline int run_system_body() {
    system_body()();
    return 0;
}

// Loads the program (unless it is loaded) and runs body as its entry.
inline void on_system(vpc::Machine& m, std::function<void()> body) {
    if (m.program.psp_segment == 0) {
        ASSERT_TRUE(vpc::load_program(m, {}));
    }
    system_body() = std::move(body);
    const vpc::RunResult result = vpc::run_program(m, run_system_body);
    system_body() = nullptr;
    EXPECT_EQ(result.exit_code, 0);
}

template <typename T>
T* in_data_segment() {
    return static_cast<T*>(platform::fixed_storage(sizeof(T)));
}

// Collects the machine's trace events.
inline std::vector<std::string>& listen(vpc::Machine& m, std::vector<std::string>& events) {
    m.trace = [&events](const std::string& line) { events.push_back(line); };
    return events;
}

constexpr char signature[] = "OBAX-RESIDENT DICTIONARY";
constexpr std::size_t signature_length = sizeof signature - 1;
constexpr uint16_t marker_signature = 3;
constexpr uint16_t marker_entry_offset = 28;
constexpr uint16_t marker_entry_segment = 30;

}  // namespace resident_test
