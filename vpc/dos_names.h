// DOS names on the virtual PC's drive C:, a host directory that the
// launcher mounts. A DOS name ("C:\MSGS\SILBORA.MSG", "msgs/silbora.msg",
// "..\X") resolves to a host file inside that directory only, walked one
// open directory at a time.
#pragma once

#include <cstdint>
#include <string>

#include "vpc/machine.h"

namespace vpc {

// Mounts host_directory as drive C: with the root as current directory.
// False with error set when it is not an existing directory.
bool mount_drive(Machine& machine, const std::string& host_directory, std::string& error);

// Makes dos_path ("C:\MSGS", "\MSGS", "MSGS", "..") the current directory
// of drive C:. False with error set when it names no directory there.
bool set_current_directory(Machine& machine, const std::string& dos_path, std::string& error);

// The host path of the file or directory that dos_name names. Returns 0, or
// the DOS error code: 2 when the last part of the name does not exist, 3
// when a directory on the way does not (or the drive is not C:).
uint16_t resolve_dos_name(const Machine& machine, const std::string& dos_name, std::string& host_path);

// As resolve_dos_name, and opened: opened holds the very file or directory
// the name was resolved to (a file opened for reading without waiting, so a
// FIFO or a device is opened but is no regular file), host_path its path.
uint16_t open_dos_name(const Machine& machine, const std::string& dos_name, HostFd& opened,
                       std::string& host_path);

// Opens the host path relative ('/' between parts, names as they are) in
// the host directory root by the same walk: links followed by hand and
// only while they stay inside root, a file opened without waiting.
// Returns 0, or 2 or 3 as above.
uint16_t open_beneath(const std::string& root, const std::string& relative, HostFd& opened);

}  // namespace vpc
