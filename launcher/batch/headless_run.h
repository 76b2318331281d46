// What a headless run adds to the machine: the keys of --keys fed one key
// at a time, and the signals that end a run early (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE). A signal is only noted when it comes; the next key
// the program asks for is Esc, so that the program's own stop path runs
// and gives the resident its limits back, and the launcher then finishes
// the screen and the trace and ends the process by that signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "launcher/shared/key_chain.h"

namespace launcher {

// How many bytes the key at keys[at] takes: a plain key one, an extended
// key two, 0 and its scan code (a 0 at the very end stands alone); 0 at
// the end.
std::size_t next_key_length(const std::vector<uint8_t>& keys, std::size_t at);

// The key feed and the signals of one headless run; installs the signal
// handlers for its lifetime (one at a time).
class HeadlessRun final : public KeySource {
public:
    explicit HeadlessRun(std::vector<uint8_t> keys);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // The keys to feed, in place of those given at the start.
    void set_keys(std::vector<uint8_t> keys);
    // The next key, as the program reads them; Esc once a signal came.
    bool wait_for_key(vpc::Machine& machine) override;
    // The first signal that came, or 0.
    static int stop_signal();

private:
    std::vector<uint8_t> keys_;
    std::size_t next_ = 0;
    bool escape_given_ = false;
};

}  // namespace launcher
