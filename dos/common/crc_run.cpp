// The CRC-32 four bytes a step (see crc_run.h): the first table is
// crc_update's byte by byte, each further one the previous one carried
// one byte further, so that four bytes XORed into the CRC are carried
// together by one look-up in each. The loop over whole steps is written
// in assembly (GS the tables, FS the bytes); the last bytes of a run go
// through crc_update.
#include "common/crc_run.h"

#include "common/real_mode.h"
#include "engine/liang.h"

extern "C" {
// crc_run_words: in EAX the CRC, ESI the offset, ECX the steps of four
// bytes, FS the bytes' segment, GS the tables'; out EAX the CRC
uint32_t crc_run_words(uint32_t crc, uint16_t tables, uint16_t segment, uint16_t offset, uint16_t steps);
}

asm(R"(
    .text
    .globl crc_run_words
crc_run_words:
    pushl %ebx
    pushl %esi
    pushw %fs
    pushw %gs
    movl 16(%esp), %eax
    movw 20(%esp), %gs
    movw 24(%esp), %fs
    movzwl 28(%esp), %esi
    movzwl 32(%esp), %ecx
    testl %ecx, %ecx
    jz 2f
1:  xorl %fs:(%esi), %eax
    movzbl %al, %ebx
    movl %gs:3072(,%ebx,4), %edx
    movzbl %ah, %ebx
    xorl %gs:2048(,%ebx,4), %edx
    shrl $16, %eax
    movzbl %al, %ebx
    xorl %gs:1024(,%ebx,4), %edx
    movzbl %ah, %ebx
    xorl %gs:(,%ebx,4), %edx
    movl %edx, %eax
    addl $4, %esi
    decl %ecx
    jnz 1b
2:  popw %gs
    popw %fs
    popl %esi
    popl %ebx
    retl
)");

namespace crc_run {

namespace {

constexpr uint16_t table_entries = 256;
constexpr uint16_t tables = 4;
constexpr uint16_t entry_size = 4;
constexpr uint16_t step = 4;
constexpr uint32_t byte_mask = 0xFF;
constexpr unsigned byte_bits = 8;

uint32_t entry(uint16_t segment, uint16_t table, uint16_t i) {
    const auto at = static_cast<uint16_t>((table * table_entries + i) * entry_size);
    return real_mode::peek16(segment, at) |
           (uint32_t{real_mode::peek16(segment, static_cast<uint16_t>(at + 2))} << 16);
}

void set_entry(uint16_t segment, uint16_t table, uint16_t i, uint32_t value) {
    const auto at = static_cast<uint16_t>((table * table_entries + i) * entry_size);
    real_mode::poke16(segment, at, static_cast<uint16_t>(value & 0xFFFF));
    real_mode::poke16(segment, static_cast<uint16_t>(at + 2), static_cast<uint16_t>(value >> 16));
}

}  // namespace

void make_tables(uint16_t segment) {
    for (uint16_t i = 0; i < table_entries; ++i) {
        // crc_update from 0 over the byte i: the table entry of i
        set_entry(segment, 0, i, liang::crc_update(0, static_cast<uint8_t>(i)));
    }
    for (uint16_t t = 1; t < tables; ++t) {
        for (uint16_t i = 0; i < table_entries; ++i) {
            const uint32_t previous = entry(segment, static_cast<uint16_t>(t - 1), i);
            set_entry(
                segment, t, i,
                (previous >> byte_bits) ^ entry(segment, 0, static_cast<uint16_t>(previous & byte_mask)));
        }
    }
}

uint32_t update(uint32_t crc, uint16_t tables_segment, uint16_t segment, uint16_t offset, uint16_t count) {
    const auto steps = static_cast<uint16_t>(count / step);
    crc = crc_run_words(crc, tables_segment, segment, offset, steps);
    for (auto at = static_cast<uint16_t>(offset + steps * step); at != offset + count; ++at) {
        crc = liang::crc_update(crc, real_mode::peek(segment, at));
    }
    return crc;
}

}  // namespace crc_run
