// DOS console functions 06h and 08h and the CON device. (Being written.)
#include "vpc/dos_services.h"

namespace vpc {

void dos_direct_console(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_invalid_function); }
void dos_input_no_echo(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_invalid_function); }
void console_write(Machine&, const uint8_t*, std::size_t) {}

}  // namespace vpc
