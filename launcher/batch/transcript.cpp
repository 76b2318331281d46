// The transcript of an interactive session. Keys pass through the keyboard
// queue that DOS console input (INT 21h 08h) reads: a plain key as its
// code, an extended key as 0 and its scan code, Enter as 13.
#include "launcher/batch/transcript.h"

#include "launcher/batch/results.h"
#include "vpc/machine.h"

namespace launcher {

namespace {

constexpr uint8_t key_enter = 13;
constexpr uint8_t extended_prefix = 0;

}  // namespace

bool Transcript::wait_for_key(vpc::Machine& machine, KeySource& typed) {
    if (enter_given_) {
        enter_given_ = false;
        const ShownWord shown = read_shown_word(machine.memory, machine.options.code_page);
        lines_.push_back(text_line(cp437_text(shown.received, shown.code_page), shown, {}));
    }
    if (held_at_ >= held_.size()) {
        held_.clear();
        held_at_ = 0;
        const bool more = typed.wait_for_key(machine);
        held_.assign(machine.keyboard.queue.begin(), machine.keyboard.queue.end());
        machine.keyboard.queue.clear();
        if (held_.empty()) {
            return more;
        }
    }
    while (held_at_ < held_.size()) {
        const uint8_t key = held_[held_at_++];
        machine.keyboard.queue.push_back(key);
        const bool scan_code = extended_;
        extended_ = !scan_code && key == extended_prefix;
        if (!scan_code && key == key_enter) {
            enter_given_ = true;
            break;
        }
    }
    return true;
}

bool Transcript::write(std::FILE* out) const {
    for (const std::string& line : lines_) {
        if (std::fputs(line.c_str(), out) < 0 || std::fputc('\n', out) < 0) {
            return false;
        }
    }
    return std::fflush(out) == 0;
}

}  // namespace launcher
