// The interactive session's transcript: every word confirmed with Enter and
// what the program showed for it, kept as "WORD<TAB>SHOWN" lines and
// written out when the session ends, so that the results stay in the
// terminal's scrollback or in the file standard output goes to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/shared/key_chain.h"

namespace launcher {

// Stands between the program and the front end that fills its keyboard:
// the keys typed go on to the program up to and including an Enter at a
// time, and when the program next waits for a key its result is read from
// the screen.
class Transcript final : public KeyFilter {
public:
    bool wait_for_key(vpc::Machine& machine, KeySource& typed) override;
    const std::vector<std::string>& lines() const { return lines_; }
    // Writes the lines; false when they could not all be written.
    bool write(std::FILE* out) const;

private:
    std::vector<uint8_t> held_;  // typed, not yet given to the program
    std::size_t held_at_ = 0;
    bool extended_ = false;  // the last key given was an extended-key prefix
    bool enter_given_ = false;
    std::vector<std::string> lines_;
};

}  // namespace launcher
