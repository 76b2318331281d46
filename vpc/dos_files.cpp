// DOS file functions on the read-only drive C: 3Dh open (DS:DX name, AL
// access mode), 3Eh close (BX), 3Fh read (BX, CX bytes to DS:DX), 40h write
// (BX, CX bytes from DS:DX; handles 0 to 2 write to the CON device), 44h
// with AL = 00h device information (BX; result in DX). Errors as DOS gives
// them: carry set, AX = code.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "vpc/dos_names.h"
#include "vpc/dos_services.h"

namespace vpc {

namespace {

constexpr std::size_t dos_name_limit = 128;              // with its terminator
constexpr uint8_t access_mode_mask = 0x07;               // bits 4-7: sharing, inheritance
constexpr uint16_t console_device_information = 0x80D3;  // device, CON input and output
constexpr uint16_t file_drive_c = 0x0002;                // bits 0-5: drive, A = 0
constexpr uint16_t file_not_written = 0x0040;
constexpr std::size_t console_piece = 256;  // bytes taken from memory at a time

void succeed(Registers& regs, uint16_t ax) {
    regs.ax = ax;
    regs.set_carry(false);
}

OpenFile* open_file(DosFiles& files, uint16_t handle) {
    const auto found = files.handles.find(handle);
    return found == files.handles.end() ? nullptr : &found->second;
}

// Whether count bytes from linear address at share a byte with the text
// screen, which the console's writes change.
bool overlaps_screen(uint32_t at, std::size_t count) {
    constexpr uint32_t screen_start = static_cast<uint32_t>(text_segment) << 4;
    return at < screen_start + screen_bytes && at + count > screen_start;
}

// Writes count bytes from segment:offset to the console a piece at a time,
// each copied first: the text may lie on the screen the writes change, or
// wrap at the end of its segment.
[[gnu::noinline]] void write_console_in_pieces(Machine& m, uint16_t segment, uint16_t offset,
                                               uint16_t count) {
    uint8_t piece[console_piece];
    for (uint16_t done = 0; done < count;) {
        const std::size_t length = std::min<std::size_t>(console_piece, count - done);
        m.memory.read_block(segment, static_cast<uint16_t>(offset + done), piece, length);
        console_write(m, piece, length);
        done = static_cast<uint16_t>(done + length);
    }
}

// The lowest free file handle, or 0 when all are taken.
uint16_t free_handle(const DosFiles& files) {
    for (uint16_t h = first_file_handle; h < first_file_handle + most_open_files; ++h) {
        if (files.handles.count(h) == 0) {
            return h;
        }
    }
    return 0;
}

}  // namespace

void dos_open(Machine& m, Registers& regs) {
    const uint8_t access = regs.al() & access_mode_mask;
    if (access > platform::open_read_write) {
        dos_fail(regs, platform::dos_error_invalid_access);
        return;
    }
    const std::string name = m.memory.read_text(regs.ds, regs.dx, dos_name_limit);
    if (name.size() >= dos_name_limit) {
        dos_fail(regs, platform::dos_error_path_not_found);
        return;
    }
    OpenFile file;
    const uint16_t code = open_dos_name(m, name, file.fd, file.host_path);
    if (code != 0) {
        dos_fail(regs, code);
        return;
    }
    // directories, devices and pipes are not files; the drive is read-only
    struct stat info {};
    if (fstat(file.fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || access != platform::open_read_only) {
        dos_fail(regs, platform::dos_error_access_denied);
        return;
    }
    const uint16_t handle = free_handle(m.dos_files);
    if (handle == 0) {
        dos_fail(regs, platform::dos_error_too_many_open);
        return;
    }
    m.dos_files.handles.emplace(handle, std::move(file));
    m.trace_event("open " + name + " -> " + std::to_string(handle));
    succeed(regs, handle);
}

void dos_close(Machine& m, Registers& regs) {
    DosFiles& files = m.dos_files;
    if (is_console(files, regs.bx)) {
        files.console_closed[regs.bx] = true;
    } else if (files.handles.erase(regs.bx) == 0) {
        dos_fail(regs, platform::dos_error_invalid_handle);
        return;
    }
    regs.set_carry(false);
}

void dos_read(Machine& m, Registers& regs) {
    if (is_console(m.dos_files, regs.bx)) {
        // the console is read through 06h and 08h, not through a handle
        dos_fail(regs, platform::dos_error_access_denied);
        return;
    }
    OpenFile* file = open_file(m.dos_files, regs.bx);
    if (file == nullptr) {
        dos_fail(regs, platform::dos_error_invalid_handle);
        return;
    }
    std::vector<char> bytes(regs.cx);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file->fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            dos_fail(regs, platform::dos_error_access_denied);
            return;
        }
        if (n == 0) {
            break;  // the end of the file is no error; later reads give 0
        }
        got += static_cast<std::size_t>(n);
    }
    m.memory.write_block(regs.ds, regs.dx, bytes.data(), got);
    succeed(regs, static_cast<uint16_t>(got));
}

void console_write_memory(Machine& m, uint16_t segment, uint16_t offset, uint16_t count) {
    // text in one run away from the screen is written from where it lies
    const uint8_t* text = m.memory.run(segment, offset, count);
    if (text != nullptr && !overlaps_screen(Memory::linear(segment, offset), count)) {
        console_write(m, text, count);
    } else {
        write_console_in_pieces(m, segment, offset, count);
    }
}

void dos_write(Machine& m, Registers& regs) {
    if (!is_console(m.dos_files, regs.bx)) {
        dos_fail(regs, open_file(m.dos_files, regs.bx) == nullptr
                           ? platform::dos_error_invalid_handle
                           : platform::dos_error_access_denied);  // opened for reading only
        return;
    }
    console_write_from(m, regs.ds, regs.dx, regs.cx);
    succeed(regs, regs.cx);
}

void dos_ioctl(Machine& m, Registers& regs) {
    if (regs.al() != platform::dos_function::ioctl_device_information) {
        dos_fail(regs, platform::dos_error_invalid_function);
        return;
    }
    if (is_console(m.dos_files, regs.bx)) {
        regs.dx = console_device_information;
    } else if (open_file(m.dos_files, regs.bx) != nullptr) {
        regs.dx = file_drive_c | file_not_written;
    } else {
        dos_fail(regs, platform::dos_error_invalid_handle);
        return;
    }
    regs.set_carry(false);
}

}  // namespace vpc
