// The DOS machine the DOS tests run on: DOSBox 0.74 (the Debian package),
// or, with SILBORA_DOS_MACHINE=dosbox-x in the environment, DOSBox-X from
// the emulators npm package under Node (dosbox_x_run.mjs), a DOS with a
// kernel of its own. Both get the same drive, batch and settings.
//
// CLEAR.COM clears the screen before each run in place of the shell's CLS:
// DOSBox-X's WebAssembly build can trap while its console handles a
// clear-screen escape. INT 10h: AH=06h scroll up (AL=0 the whole window),
// AH=02h set the cursor.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace dos_machine {

enum class Machine { dosbox, dosbox_x };

inline Machine chosen() {
    const char* name = std::getenv("SILBORA_DOS_MACHINE");
    return name != nullptr && std::string(name) == "dosbox-x" ? Machine::dosbox_x : Machine::dosbox;
}

inline const char* name(Machine machine) { return machine == Machine::dosbox_x ? "DOSBox-X" : "DOSBox"; }

inline const std::filesystem::path emulators_package =
    std::filesystem::path(SILBORA_NODE_MODULES) / "emulators";
inline const std::filesystem::path dosbox_x_runner =
    std::filesystem::path(SILBORA_DOS_TESTS) / "dosbox_x_run.mjs";

// Why the chosen machine cannot run here; empty when it can.
inline std::string missing(Machine machine) {
    if (machine == Machine::dosbox) {
        return std::system("command -v dosbox >/dev/null 2>&1") == 0 ? "" : "dosbox is not installed";
    }
    if (std::string(SILBORA_NODE).empty() || !std::filesystem::exists(SILBORA_NODE)) {
        return "node is not installed (DOSBox-X runs under Node)";
    }
    if (!std::filesystem::exists(emulators_package / "dist" / "wdosbox-x.wasm")) {
        return "the emulators npm package is not installed (" + emulators_package.string() +
               "; the web page's npm install)";
    }
    return "";
}

// The command that runs DRIVE's RUN.BAT on DOSBox-X with the settings of
// CONFIG and copies the files named in results (blank-separated) back.
inline std::string dosbox_x_command(const std::filesystem::path& config, const std::filesystem::path& drive,
                                    int timeout_seconds, const std::filesystem::path& log,
                                    const std::string& results = "RC.TXT SCREEN.BIN") {
    return std::string("'") + SILBORA_NODE + "' '" + dosbox_x_runner.string() + "' '" + SILBORA_NODE_MODULES +
           "' '" + config.string() + "' '" + drive.string() + "' " + std::to_string(timeout_seconds) + " " +
           results + " >'" + log.string() + "' 2>&1";
}

// CLEAR.COM: the screen blank in attribute 07h, the cursor at 0,0.
inline std::string clear_program() {
    constexpr uint8_t mov_ax = 0xB8;
    constexpr uint8_t mov_bh = 0xB7;
    constexpr uint8_t mov_dx = 0xBA;
    constexpr uint8_t mov_ah = 0xB4;
    constexpr uint8_t xor_word = 0x31;
    constexpr uint8_t cx_cx = 0xC9;
    constexpr uint8_t dx_dx = 0xD2;
    constexpr uint8_t xor_byte = 0x30;
    constexpr uint8_t bh_bh = 0xFF;
    constexpr uint8_t int_n = 0xCD;
    constexpr uint8_t ret = 0xC3;  // to PSP:0000, INT 20h
    constexpr uint8_t video_interrupt = 0x10;
    constexpr uint8_t scroll_up = 0x06;
    constexpr uint8_t whole_window = 0x00;
    constexpr uint8_t set_cursor = 0x02;
    constexpr uint8_t grey_on_black = 0x07;
    constexpr uint8_t last_row = 24;
    constexpr uint8_t last_column = 79;
    const uint8_t code[] = {mov_ax,   whole_window,    scroll_up,  // AX = 0600h
                            mov_bh,   grey_on_black,               // BH = 07h
                            xor_word, cx_cx,                       // CX = 0: top left
                            mov_dx,   last_column,     last_row,   // DX = 184Fh: bottom right
                            int_n,    video_interrupt,             //
                            mov_ah,   set_cursor,                  // AH = 02h
                            xor_byte, bh_bh,                       // BH = 0: page 0
                            xor_word, dx_dx,                       // DX = 0: row 0, column 0
                            int_n,    video_interrupt, ret};
    return {reinterpret_cast<const char*>(code),
            sizeof code};  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

}  // namespace dos_machine
