// The interactive explanation: with --why and a terminal taller than the
// PC's 25 rows, the rows below the screen show why the last word the
// program hyphenated got its points, as --why writes it; it changes when
// row 12 does, that is at each Enter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "launcher/workbench/explain.h"

namespace vpc {
class Machine;
}

namespace launcher::workbench {

struct WhyRows {
    Workbench bench;
    uint16_t code_page = 437;
    std::string shown_word;  // row 12's word and result as read last
    std::vector<std::string> lines;

    // The lines for the rows below the screen, from what machine shows now.
    const std::vector<std::string>& rows(const vpc::Machine& machine);
};

}  // namespace launcher::workbench
