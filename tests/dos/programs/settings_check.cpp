// SETCHECK.COM, for the DOSBox tests only: runs the resident settings
// grammar, as compiled for DOS, over the same table of cases as the host's
// test, writes one line for each case it gets wrong and a last line
// "N cases, M wrong", and exits with 1 when any was wrong.
//
// INT 21h: 40h write (standard output), 4Ch exit.
#include <cstdint>

#include "common/real_mode.h"
#include "support/settings_cases_support.h"

extern "C" {
uint16_t check_main();
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movl $0xFFFC, %esp
    calll check_main
    movb $0x4C, %ah
    int $0x21
)");

namespace {

constexpr uint16_t decimal_base = 10;
constexpr uint16_t longest_number = 5;

void write_number(uint16_t n) {
    char digits[longest_number + 1];
    uint16_t at = longest_number;
    digits[at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + n % decimal_base);
        n = static_cast<uint16_t>(n / decimal_base);
    } while (n != 0);
    real_mode::write_out(digits + at);
}

}  // namespace

// AL for INT 21h 4Ch: 0 when every case holds.
uint16_t check_main() {
    uint16_t wrong = 0;
    for (std::size_t i = 0; i < settings_cases::case_count; ++i) {
        if (!settings_cases::passes(settings_cases::cases[i])) {
            ++wrong;
            real_mode::write_out("case ");
            write_number(static_cast<uint16_t>(i));
            real_mode::write_out(" wrong: \"");
            real_mode::write_out(settings_cases::cases[i].input);
            real_mode::write_out("\"\r\n");
        }
    }
    write_number(static_cast<uint16_t>(settings_cases::case_count));
    real_mode::write_out(" cases, ");
    write_number(wrong);
    real_mode::write_out(" wrong\r\n");
    return wrong == 0 ? 0 : 1;
}
