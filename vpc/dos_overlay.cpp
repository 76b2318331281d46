// INT 21h AX=4B03h, load overlay: DS:DX names the file, ES:BX points at the
// parameter block (word load segment, word relocation factor). A plain
// file is copied whole to load segment:0000; a file with an "MZ" header has
// its load module copied there and the factor added to each word its
// relocation table names. Nothing is written unless the whole load can be
// done. As DOS may, the call returns with every register of the image but
// the result changed (SS:SP included), so callers must keep their own.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "vpc/dos_names.h"
#include "vpc/dos_services.h"

namespace vpc {

namespace {

constexpr std::size_t dos_name_limit = 128;
constexpr uint16_t block_load_segment = 0;
constexpr uint16_t block_relocation_factor = 2;
constexpr uint32_t conventional_bytes = static_cast<uint32_t>(end_of_conventional) * paragraph_size;

// the executable header's fields
constexpr uint8_t header_magic_0 = 'M';
constexpr uint8_t header_magic_1 = 'Z';
constexpr std::size_t header_last_page_bytes = 0x02;
constexpr std::size_t header_pages = 0x04;
constexpr std::size_t header_relocation_count = 0x06;
constexpr std::size_t header_paragraphs = 0x08;
constexpr std::size_t header_relocation_table = 0x18;
constexpr std::size_t header_minimum_size = 0x1C;
constexpr uint32_t page_bytes = 512;
constexpr std::size_t relocation_entry_bytes = 4;
constexpr uint32_t header_bytes_limit = 0x10000 * paragraph_size;  // a header of 0FFFFh paragraphs
constexpr std::size_t read_chunk = 65536;

// What a caller may not count on after the call: each register comes back
// as something other than what it held.
constexpr uint16_t scramble_bx = 0x4B03;
constexpr uint16_t scramble_cx = 0x1C3A;
constexpr uint16_t scramble_dx = 0x2D5B;
constexpr uint16_t scramble_si = 0x3E6C;
constexpr uint16_t scramble_di = 0x4F7D;
constexpr uint16_t scramble_bp = 0x508E;
constexpr uint16_t scramble_ds = 0x619F;
constexpr uint16_t scramble_es = 0x72A0;
constexpr uint16_t scramble_ss = 0x83B1;
constexpr uint16_t scramble_sp = 0x94C2;
constexpr uint16_t scramble_ax = 0xA5D3;

struct Relocation {
    uint32_t at;  // byte offset in the image
};

struct Image {
    std::vector<uint8_t> bytes;
    std::vector<Relocation> relocations;
};

uint16_t word_at(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

bool has_header(const std::vector<uint8_t>& file) {
    return file.size() >= 2 && ((file[0] == header_magic_0 && file[1] == header_magic_1) ||
                                (file[0] == header_magic_1 && file[1] == header_magic_0));
}

// The load module and its relocations; false when the header is not sound.
bool parse_executable(const std::vector<uint8_t>& file, Image& image) {
    if (file.size() < header_minimum_size) {
        return false;
    }
    const uint32_t pages = word_at(file, header_pages);
    const uint32_t last_page = word_at(file, header_last_page_bytes);
    if (pages == 0 || last_page >= page_bytes) {
        return false;
    }
    uint32_t total = pages * page_bytes - (last_page == 0 ? 0 : page_bytes - last_page);
    if (total > file.size()) {
        total = static_cast<uint32_t>(file.size());  // DOS loads what is there
    }
    const uint32_t header_bytes = static_cast<uint32_t>(word_at(file, header_paragraphs)) * paragraph_size;
    if (header_bytes < header_minimum_size || header_bytes > total) {
        return false;
    }
    const std::size_t count = word_at(file, header_relocation_count);
    const std::size_t table = word_at(file, header_relocation_table);
    if (table + count * relocation_entry_bytes > file.size()) {
        return false;
    }
    image.bytes.assign(file.begin() + header_bytes, file.begin() + total);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = table + i * relocation_entry_bytes;
        const uint32_t at =
            word_at(file, entry) + static_cast<uint32_t>(word_at(file, entry + 2)) * paragraph_size;
        if (at + 2 > image.bytes.size()) {
            return false;  // a fix-up outside the load module
        }
        image.relocations.push_back(Relocation{at});
    }
    return true;
}

uint16_t load(Machine& m, const Registers& regs) {
    const std::string name = m.memory.read_text(regs.ds, regs.dx, dos_name_limit);
    if (name.size() >= dos_name_limit) {
        return platform::dos_error_path_not_found;
    }
    HostFd opened;
    std::string host_path;
    const uint16_t code = open_dos_name(m, name, opened, host_path);
    if (code != 0) {
        return code;
    }
    struct stat info {};
    if (fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return platform::dos_error_access_denied;
    }
    // no image larger than conventional memory can load anywhere
    if (static_cast<uint64_t>(info.st_size) > conventional_bytes + header_bytes_limit) {
        return platform::dos_error_insufficient_memory;
    }
    std::vector<uint8_t> file;
    uint8_t chunk[read_chunk];
    for (;;) {
        const ssize_t got = ::read(opened.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return platform::dos_error_access_denied;
        }
        if (got == 0) {
            break;
        }
        file.insert(file.end(), chunk, chunk + got);
        if (file.size() > conventional_bytes + header_bytes_limit) {
            return platform::dos_error_insufficient_memory;  // it grew while read
        }
    }
    Image image;
    if (has_header(file)) {
        if (!parse_executable(file, image)) {
            return platform::dos_error_invalid_format;
        }
    } else {
        image.bytes = file;
    }
    const uint16_t segment = m.memory.read16(regs.es, static_cast<uint16_t>(regs.bx + block_load_segment));
    const uint16_t factor =
        m.memory.read16(regs.es, static_cast<uint16_t>(regs.bx + block_relocation_factor));
    const uint32_t start = static_cast<uint32_t>(segment) * paragraph_size;
    if (start + image.bytes.size() > conventional_bytes) {
        return platform::dos_error_insufficient_memory;
    }
    // linear addresses: an image may be longer than one segment
    for (const Relocation& r : image.relocations) {
        const uint16_t value = static_cast<uint16_t>(word_at(image.bytes, r.at) + factor);
        image.bytes[r.at] = static_cast<uint8_t>(value & 0xFF);
        image.bytes[r.at + 1] = static_cast<uint8_t>(value >> 8);
    }
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        const uint32_t at = start + static_cast<uint32_t>(i);
        m.memory.write8(static_cast<uint16_t>(at / paragraph_size),
                        static_cast<uint16_t>(at % paragraph_size), image.bytes[i]);
    }
    m.trace_event("overlay " + name + " at segment " + std::to_string(segment));
    return 0;
}

void scramble(Registers& regs) {
    regs.bx ^= scramble_bx;
    regs.cx ^= scramble_cx;
    regs.dx ^= scramble_dx;
    regs.si ^= scramble_si;
    regs.di ^= scramble_di;
    regs.bp ^= scramble_bp;
    regs.ds ^= scramble_ds;
    regs.es ^= scramble_es;
    regs.ss ^= scramble_ss;
    regs.sp ^= scramble_sp;
}

}  // namespace

void dos_load_overlay(Machine& m, Registers& regs) {
    const uint16_t code = load(m, regs);
    scramble(regs);
    if (code != 0) {
        dos_fail(regs, code);
        return;
    }
    regs.ax ^= scramble_ax;
    regs.set_carry(false);
}

}  // namespace vpc
