// DOS file handles and the mounted drive C: (INT 21h 3Dh, 3Eh, 3Fh, 40h).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vpc {

struct OpenFile {
    std::string host_path;
    uint32_t position = 0;
    uint8_t mode = 0;
};

struct DosFiles {
    std::string drive_root;          // host directory mounted as C:
    std::string current_directory;   // DOS form, e.g. "\\" or "\\MSGS"
    std::map<uint16_t, OpenFile> handles;  // 5 and up; 0-4 are devices
};

}  // namespace vpc
