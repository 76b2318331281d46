// Helpers of the resident tests: a piece of test code run as the program on
// a virtual PC, so that it can call the system's resident link with records
// in the data segment; stand-in settings; the marker's layout.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/resident/resident_standin.h"
#include "contracts/resident.h"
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

// Stand-in settings from --resident style fields.
inline components::ResidentSettings settings_from(
    const std::vector<std::pair<std::string, std::string>>& fields) {
    components::ResidentSettings settings;
    for (const auto& [field, value] : fields) {
        std::string error;
        EXPECT_TRUE(components::apply_resident_setting(settings, field, value, error))
            << field << ": " << error;
    }
    return settings;
}

constexpr contracts::resident::Signature joined = contracts::resident::joined_signature();
constexpr const char* signature = joined.bytes;
constexpr std::size_t signature_length = sizeof joined.bytes;
constexpr uint16_t marker_signature = contracts::resident::marker_signature;
constexpr uint16_t marker_entry_offset = contracts::resident::marker_entry_offset;
constexpr uint16_t marker_entry_segment = contracts::resident::marker_entry_segment;

}  // namespace resident_test
