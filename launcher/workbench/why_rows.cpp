// The explanation below the PC's screen (see why_rows.h).
#include "launcher/workbench/why_rows.h"

#include "launcher/batch/results.h"
#include "launcher/workbench/why_output.h"
#include "vpc/machine.h"

namespace launcher::workbench {

namespace {

// Turns the word now on the emulated screen into explanation lines, working them out again just
// when the word or its result differs from the last call.
constexpr const char* waiting_line = "--why: the explanation of the next word hyphenated shows here (Enter)";

}  // namespace

const std::vector<std::string>& WhyRows::rows(const vpc::Machine& machine) {
    const ShownWord now = read_shown_word(machine.memory, code_page);
    // The line feed keeps the two parts apart, so "ab" with "c" and "a" with "bc" give different
    // keys.
    const std::string key = now.received + '\n' + now.shown;
    if (lines.empty() || key != shown_word) {
        shown_word = key;
        if (now.received.empty()) {
            lines = {waiting_line};
        } else {
            lines = why_lines(bench, explain(bench, host::code_page_to_utf8(now.received, *bench.page)));
        }
    }
    return lines;
}

}  // namespace launcher::workbench
