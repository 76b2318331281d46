// Helpers for the virtual PC's tests: a scratch host directory to mount as
// drive C:, and INT 21h calls made straight on a machine with a loaded
// program's segment as DS, ES and SS.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace vpc_test {

namespace fs = std::filesystem;
using platform::Registers;

constexpr uint8_t dos = 0x21;

// A fresh directory tree under the host's temporary directory, removed again
// at the end. The drive is root(); outside() lies beside it.
class ScratchTree {
public:
    ScratchTree() {
        static int serial = 0;
        base_ = fs::temp_directory_path() /
                ("silbora-vpc-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(base_ / "drive");
        fs::create_directories(base_ / "outside");
    }
    ~ScratchTree() {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    fs::path root() const { return fs::canonical(base_ / "drive"); }
    fs::path outside() const { return fs::canonical(base_ / "outside"); }

    void file(const fs::path& at, const std::vector<uint8_t>& bytes) const {
        fs::create_directories(at.parent_path());
        std::ofstream out(at, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void file(const fs::path& at, const std::string& text) const {
        file(at, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    fs::path base_;
};

// A machine with drive C: mounted and a program's memory in place; calls
// run with DS = ES = SS = the program's segment and a stack at its top.
struct Dos {
    explicit Dos(const fs::path& drive) {
        std::string error;
        mount_ok = vpc::mount_drive(m, drive.string(), error);
        vpc::load_program(m, {});
        segment = m.program.psp_segment;
    }

    // Puts a terminated text at offset of the program's segment.
    uint16_t text(uint16_t offset, const std::string& s) {
        m.memory.write_block(segment, offset, s.data(), s.size());
        m.memory.write8(segment, static_cast<uint16_t>(offset + s.size()), 0);
        return offset;
    }

    Registers image(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) const {
        Registers r{};
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.ds = segment;
        r.es = segment;
        r.ss = segment;
        r.sp = stack_top;
        return r;
    }

    Registers call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Registers r = image(ax, bx, cx, dx);
        m.interrupt(dos, r);
        return r;
    }

    static constexpr uint16_t stack_top = 0xFFFE;
    vpc::Machine m;
    bool mount_ok = false;
    uint16_t segment = 0;
};

}  // namespace vpc_test
