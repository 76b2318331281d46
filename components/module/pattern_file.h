// The pattern files the module stand-in hands to libhyphen, trusted only
// after they are checked: the file a name gives must be a regular file
// inside drive C: or in the system's pattern folder, no larger than the
// cap; it is read once, and its bytes must have the shape of a pattern
// file before libhyphen sees them (from memory, not again from the disk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vpc/dos_files.h"
#include "vpc/machine.h"

namespace components {

constexpr const char* system_pattern_folder = "/usr/share/hyphen";
constexpr std::size_t pattern_file_cap = std::size_t{16} << 20;  // 16 MiB

// Reads the pattern file name names: a host path in the system's pattern
// folder or in the folder mounted as drive C:, or else a DOS name on drive
// C: of machine. False with why set (a missing file, a link out, a FIFO, a
// device, a directory, a file over the cap, or a shape that is wrong) and,
// when stands is given, how the patterns then stand in the module's terms
// (contracts/module.h: missing, unreadable or damaged).
bool read_pattern_file(const vpc::Machine& machine, const std::string& name, std::string& bytes,
                       std::string& why, uint16_t* stands = nullptr);

// Opens the pattern file name names, found as read_pattern_file finds it.
// False with why set when there is none.
bool open_pattern_file(const vpc::Machine& machine, const std::string& name, vpc::HostFd& opened,
                       std::string& why);

// Reads a pattern file the user named on the command line: anywhere, but
// a regular file no larger than the cap, read through the descriptor that
// was checked, and with a pattern file's shape. False with why (and stands,
// as above) set.
bool read_chosen_pattern_file(const std::string& path, std::string& bytes, std::string& why,
                              uint16_t* stands = nullptr);

// The same for the file already open on fd (its caller opened it once, by
// name, and hands its checked bytes to every reader after it).
bool read_pattern_descriptor(int fd, std::string& bytes, std::string& why, uint16_t* stands = nullptr);

// Whether bytes have a pattern file's shape: a first line naming the
// encoding (up to 19 letters, digits and -_.:), then lines of at most 98
// bytes (a comment any length) with no control codes but tabs and
// carriage returns, valid UTF-8 when the encoding is UTF-8, no NOHYPHEN
// line that would give libhyphen an empty string (it would find one
// everywhere), non-standard patterns (PATTERN/TEXT,START,COUNT) whose
// replaced letters libhyphen keeps within the word, and at least one
// pattern (a line with a digit). False with why set. The rules a
// non-standard pattern is held to are pattern_rules.h's.
bool check_pattern_shape(const std::string& bytes, std::string& why);

}  // namespace components
