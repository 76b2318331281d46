// DOS file functions 3Dh, 3Eh, 3Fh, 40h and 4400h. (Being written.)
#include "vpc/dos_services.h"

namespace vpc {

void dos_open(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_file_not_found); }
void dos_close(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_invalid_handle); }
void dos_read(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_invalid_handle); }
void dos_write(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_invalid_handle); }
void dos_ioctl(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_invalid_function); }
void dos_load_overlay(Machine&, Registers& regs) { dos_fail(regs, platform::dos_error_file_not_found); }

}  // namespace vpc
