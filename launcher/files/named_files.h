// Files the user names on the command line, or that the drive holds, opened
// for reading so that nothing waits without end and nothing grows without
// bound: opened without waiting (a FIFO with no writer does not hold up the
// open), refused unless a regular file, or where a stream is asked for a
// pipe, a FIFO, a socket or a terminal too (of the devices only /dev/null,
// which is empty: /dev/zero would never end), and read through that descriptor with a cap.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vpc/dos_files.h"

namespace launcher {

// What a file may be: a regular file only, or a stream as well.
enum class Kind { file, stream };

// Caps on what is read whole (bytes).
inline constexpr std::size_t keys_cap = std::size_t{64} << 20;
inline constexpr std::size_t exceptions_cap = std::size_t{64} << 20;

// An input opened for reading: the descriptor is the one checked.
struct NamedInput {
    vpc::HostFd opened;  // empty for standard input, which is not ours
    int fd = -1;
};

// A regular file the run reads, known by its device and inode, so that no
// output of the run may empty it first (a stream or a device cannot be).
struct ReadFile {
    std::string named;  // as the command line gave it: "--words list.txt"
    dev_t device = 0;
    ino_t inode = 0;
};

// Adds the file open on fd to files, when it is a regular file.
void note_read_file(int fd, const std::string& named, std::vector<ReadFile>& files);

// Opens name ("-": standard input, as a stream) for reading. False with why
// set (the system's reason, "is a directory", "is not a regular file").
bool open_named_input(const std::string& name, Kind kind, NamedInput& input, std::string& why);

// Checks that the file open on fd is of kind. False with why set.
bool check_kind(int fd, Kind kind, std::string& why);

enum class WholeRead { read, failed, stopped };

// Reads what is left on input to its end, at most cap bytes. failed sets
// why (the reason, or "is larger than N MiB"); stopped: a stopping signal
// came first, bytes holding what came before it.
WholeRead read_whole(int fd, std::size_t cap, std::vector<uint8_t>& bytes, std::string& why);
WholeRead read_whole(int fd, std::size_t cap, std::string& bytes, std::string& why);

}  // namespace launcher
