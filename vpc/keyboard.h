// The keyboard as DOS console input sees it: a queue of bytes (a plain key
// as its code, an extended key as 0 then its scan code, Ctrl-C as 3).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace vpc {

class Machine;

struct Keyboard {
    std::deque<uint8_t> queue;
    // Called when a read finds the queue empty: may add bytes (an
    // interactive front end waits for the user here) and returns false when
    // no more will come. Unset: no more will come.
    std::function<bool(Machine&)> wait_for_input;
};

}  // namespace vpc
