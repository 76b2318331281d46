// Expected files of the tests (screens and the like) and the one way to
// renew them. A check only compares: on a difference it writes what the
// run gave under the build's actual/ tree, at the fixture's path below
// tests/, and says so. `cmake --build --preset dev --target
// update-fixtures` then copies that tree over the fixtures: a step a
// person takes on purpose (read the difference before committing), never
// something a test run does, whatever its environment holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture {

namespace fs = std::filesystem;

inline std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a run's output for fixture goes when it differs.
inline fs::path actual_path(const fs::path& fixture) {
    return fs::path(SILBORA_ACTUAL_FIXTURES) / fs::relative(fixture, SILBORA_TESTS_SOURCE);
}

// Compares actual with the fixture's bytes.
inline void expect_matches(const fs::path& fixture, const std::string& actual) {
    const fs::path kept = actual_path(fixture);
    std::error_code ec;
    if (fs::exists(fixture) && contents(fixture) == actual) {
        fs::remove(kept, ec);
        return;
    }
    fs::create_directories(kept.parent_path(), ec);
    std::ofstream(kept, std::ios::binary) << actual;
    ADD_FAILURE() << (fs::exists(fixture) ? "differs from " : "no fixture ") << fixture << "; this run's is "
                  << kept << "\n"
                  << actual;
}

}  // namespace fixture
