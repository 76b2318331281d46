// Fuzz target for the launcher's command line: the input split at zero
// bytes into the arguments after the program name.
// It stops on a refusal without a message; the sanitizers watch the rest
// (the number, port, code page and resident field readers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/options.h"
#include "support.h"

namespace {

constexpr std::size_t most_arguments = 64;

using fuzz::fail;

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (arguments.size() == most_arguments) {
                return 0;
            }
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (size == 0) {
        arguments.clear();
    }
    const launcher::ParseResult result = launcher::parse_options(arguments);
    if (!result.ok && result.error.empty()) {
        fail("a refusal without a message");
    }
    return 0;
}
