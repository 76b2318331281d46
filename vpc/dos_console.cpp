// DOS console: 06h direct console I/O (DL = FFh reads without waiting, any
// other DL is written), 08h input without echo (a Ctrl-C read raises
// INT 23h with carry clear; when that returns with carry still clear, the
// read goes on waiting, with carry set the program ends), and the CON device
// that handle 1 writes to (tabs to the next multiple of 8, everything else
// through the BIOS teletype at the cursor).
#include <cstring>

#include "vpc/dos_services.h"

namespace vpc {

namespace {

constexpr uint8_t tab_width = 8;

// Waits through the keyboard's callback until a key is queued.
[[gnu::noinline]] void wait_for_key(Machine& m) {
    while (m.keyboard.queue.empty()) {
        const bool more = m.keyboard.wait_for_input && m.keyboard.wait_for_input(m);
        if (m.keyboard.queue.empty() && !more) {
            throw KeysExhausted{};
        }
    }
}

// The next byte of console input.
inline uint8_t next_key(Machine& m) {
    if (m.keyboard.queue.empty()) {
        wait_for_key(m);
    }
    const uint8_t key = m.keyboard.queue.front();
    m.keyboard.queue.pop_front();
    return key;
}

}  // namespace

[[gnu::noinline]] void console_write_tab(Machine& m) {
    do {
        video_teletype(m, ' ');
    } while (m.video.cursor_column % tab_width != 0);
}

// out of line, so that the one-character writes around it stay short
[[gnu::noinline]] void console_write_text(Machine& m, const uint8_t* bytes, std::size_t count) {
    const uint8_t* const end = bytes + count;
    for (const uint8_t* start = bytes; start < end;) {
        // the run of characters up to the next tab
        const auto* tab = static_cast<const uint8_t*>(std::memchr(start, console_tab, end - start));
        const uint8_t* const run_end = tab != nullptr ? tab : end;
        video_teletype_text(m, start, static_cast<std::size_t>(run_end - start));
        if (tab == nullptr) {
            return;
        }
        console_write_tab(m);
        start = tab + 1;
    }
}

// 06h's read: the key, or zero flag set when none is queued.
[[gnu::noinline]] void dos_direct_console_read(Machine& m, Registers& regs) {
    if (m.keyboard.queue.empty()) {
        regs.set_al(0);
        regs.flags = static_cast<uint16_t>(regs.flags | platform::flag_zero);
        return;
    }
    regs.set_al(next_key(m));
    regs.flags = static_cast<uint16_t>(regs.flags & ~platform::flag_zero);
}

// 08h from its first key on: the wait, and Ctrl-C's break.
[[gnu::noinline]] void dos_input_no_echo_waiting(Machine& m, Registers& regs) {
    for (;;) {
        const uint8_t key = next_key(m);
        if (key != ctrl_c) {
            regs.set_al(key);
            return;
        }
        m.trace_event("break");
        // DOS enters the routine with carry clear: one that returns without
        // setting it (as after an IRET) lets the call go on
        Registers r = regs;
        r.set_carry(false);
        m.interrupt(break_interrupt, r);
        if (r.carry()) {
            throw ProgramExit{0, true};
        }
    }
}

}  // namespace vpc
