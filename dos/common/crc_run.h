// The CRC-32 of the prepared files (liang.h: crc_update's, EDB88320h) over
// a run of bytes in another segment, four bytes a step through four tables
// of 256 entries, for files of megabytes: about 3.5 instructions a byte
// against some 20 of crc_update's sixteen entries.
//
// The tables take crc_tables_size bytes at offset 0 of a segment of their
// own (memory a component takes from DOS for its load and gives back).
#pragma once

#include <cstdint>

namespace crc_run {

constexpr uint16_t crc_tables_size = 4 * 256 * 4;
constexpr uint16_t crc_tables_paragraphs = crc_tables_size / 16;

// The four tables into tables:0000.
void make_tables(uint16_t tables);

// crc (as crc_update keeps it: liang::crc_start, then not yet finished)
// carried over count bytes at segment:offset.
uint32_t update(uint32_t crc, uint16_t tables, uint16_t segment, uint16_t offset, uint16_t count);

}  // namespace crc_run
