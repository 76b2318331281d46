// Video BIOS, INT 10h. (Being written: 01h 02h 03h 06h 07h 08h 09h 0Eh 0Fh.)
#include "vpc/machine.h"

namespace vpc {

void install_video_bios(Machine& machine) {
    machine.install_service(video_interrupt, [](Machine&, Registers&, FarAddress) {});
}

}  // namespace vpc
