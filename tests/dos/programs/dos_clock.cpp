// CLOCK.COM, for the DOSBox tests and the benchmark: the DOS clock, read
// inside the session. "CLOCK LABEL" writes one line to standard output,
// "LABEL COUNT", where COUNT is the time since midnight in the timer's
// own steps (1,193,182 a second): the BIOS tick count times 65,536 plus
// the steps the timer has counted down in the current tick. Two lines
// taken around a command (CLOCK A >> T.TXT, the command, CLOCK B >> T.TXT)
// give its time to within a few steps plus CLOCK's own run.
//
// The timer's channel 0 runs in mode 3 after the BIOS, whose count goes
// down twice a tick and cannot tell the two halves apart; CLOCK puts it
// in mode 2 with the same divisor (65,536, the same 18.2 ticks a second)
// the first time it finds mode 3, so the first reading of a session is
// good to a tick only.
//
// Ports: 43h the timer's command (00h latch channel 0's count, E2h read
// back its status, 34h channel 0 in mode 2, low byte then high), 40h
// channel 0's count; 20h the interrupt controller (0Ah: read the pending
// requests, bit 0 the timer's). BIOS data 0040h:006Ch the tick count.
// INT 21h: 40h write, 4Ch exit.
#include <cstdint>

#include "common/real_mode.h"

extern "C" {
uint16_t clock_main();
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    calll clock_main
    movb $0x4C, %ah
    int $0x21
)");

namespace {

constexpr uint16_t timer_command = 0x43;
constexpr uint16_t timer_channel_0 = 0x40;
constexpr uint8_t latch_channel_0 = 0x00;
constexpr uint8_t read_back_status_0 = 0xE2;
constexpr uint8_t status_mode_bits = 0x0E;
constexpr uint8_t status_mode_2 = 0x04;
constexpr uint8_t channel_0_mode_2 = 0x34;
constexpr uint16_t interrupt_controller = 0x20;
constexpr uint8_t read_requests = 0x0A;
constexpr uint8_t timer_request = 0x01;
// a count above this was latched after the reload that the pending
// request announces
constexpr uint16_t just_reloaded = 0x8000;

constexpr uint16_t bios_data = 0x0040;
constexpr uint16_t bios_ticks = 0x006C;
constexpr uint16_t psp_tail_length = 0x80;
constexpr uint16_t psp_tail = 0x81;
constexpr uint16_t decimal_base = 10;
constexpr uint16_t longest_label = 64;
constexpr uint16_t count_digits = 16;  // 2^48 has 15 decimal digits

void out(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

// The timer's channel 0 in mode 2 with the divisor 65,536, unless it is.
void rate_generator() {
    out(timer_command, read_back_status_0);
    if ((in(timer_channel_0)&status_mode_bits) == status_mode_2) {
        return;
    }
    asm volatile("cli");
    out(timer_command, channel_0_mode_2);
    out(timer_channel_0, 0);
    out(timer_channel_0, 0);
    asm volatile("sti");
}

// The tick count and the steps counted in the current tick, read together
// with interrupts off: a tick that has ended but that the BIOS has not yet
// counted is counted here.
struct Reading {
    uint32_t ticks;
    uint16_t steps;
};

Reading read_clock() {
    asm volatile("cli");
    out(timer_command, latch_channel_0);
    const uint8_t low = in(timer_channel_0);
    const uint8_t high = in(timer_channel_0);
    uint32_t ticks = real_mode::peek16(bios_data, bios_ticks) |
                     (uint32_t{real_mode::peek16(bios_data, bios_ticks + 2)} << 16);
    out(interrupt_controller, read_requests);
    const uint8_t requests = in(interrupt_controller);
    asm volatile("sti");
    const auto count = static_cast<uint16_t>(low | (high << 8));
    // counting down from 65,536 (read as 0)
    const auto steps = static_cast<uint16_t>(0 - count);
    if ((requests & timer_request) != 0 && count > just_reloaded) {
        ++ticks;
    }
    return Reading{ticks, steps};
}

// ticks * 65,536 + steps in decimal, into text; the digits' start.
char* decimal(const Reading& r, char* text) {
    uint16_t words[3] = {static_cast<uint16_t>(r.ticks >> 16), static_cast<uint16_t>(r.ticks & 0xFFFF),
                         r.steps};
    char* at = text + count_digits;
    *at = '\0';
    bool left = true;
    while (left) {
        uint32_t rest = 0;
        left = false;
        for (uint16_t& w : words) {
            const uint32_t part = (rest << 16) | w;
            w = static_cast<uint16_t>(part / decimal_base);
            rest = part % decimal_base;
            left = left || w != 0;
        }
        *--at = static_cast<char>('0' + rest);
    }
    return at;
}

}  // namespace

uint16_t clock_main() {
    rate_generator();
    const Reading now = read_clock();
    const uint16_t cs = real_mode::code_segment();
    const uint16_t length = real_mode::peek(cs, psp_tail_length);
    char label[longest_label];
    uint16_t n = 0;
    for (uint16_t i = 0; i < length && n < longest_label; ++i) {
        const auto c = static_cast<char>(real_mode::peek(cs, static_cast<uint16_t>(psp_tail + i)));
        if (c != ' ' && c != '\r') {
            label[n++] = c;
        }
    }
    char digits[count_digits + 1];
    if (n > 0) {
        real_mode::write_out(label, n);
        real_mode::write_out(" ");
    }
    real_mode::write_out(decimal(now, digits));
    real_mode::write_out("\r\n");
    return 0;
}
