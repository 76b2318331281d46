// DOS file handles and the mounted drive C: (INT 21h 3Dh, 3Eh, 3Fh, 40h,
// 4400h). Handles 0 to 2 are the CON device; files get handles from 5 up.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

namespace vpc {

constexpr uint16_t console_handles = 3;    // 0 input, 1 output, 2 error
constexpr uint16_t first_file_handle = 5;  // 3 and 4 (AUX, PRN) are not open
constexpr uint16_t most_open_files = 20;

struct OpenFile {
    std::string host_path;
    std::ifstream stream;  // read lazily; the drive is read-only
};

struct DosFiles {
    std::string drive_root;                // host directory mounted as C:
    std::string current_directory;         // DOS form, e.g. "\\" or "\\MSGS"
    std::map<uint16_t, OpenFile> handles;  // first_file_handle and up
    bool console_closed[console_handles] = {false, false, false};
};

}  // namespace vpc
