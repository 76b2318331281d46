// The outputs a run writes by name on the command line (screen, trace, help
// text), where every byte
// that cannot be written is noticed and the reason kept, so that a lost
// output never passes for success. "-" is standard input or output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/files/named_files.h"

namespace launcher {

// An output named on the command line. Text is kept until whole lines have
// gathered and written line by line, so that an output cut short by the
// process ending still ends with a complete line.
// Holds descriptors 0, 1 and 2 with /dev/null where one is closed, opened
// the wrong way round (a closed standard output stays one that cannot be
// written), so that no file the launcher opens takes their place.
void hold_standard_descriptors();

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens name for writing ("-": standard output), not yet emptied, so
    // that it can first be compared with the other outputs. False with
    // error() set.
    bool open(const std::string& name);
    bool is_open() const { return fd_ >= 0; }
    // Whether this and other are one regular file reached by two opens (two
    // names, links or spellings of it, or a name and standard output), so
    // that each would overwrite the other.
    bool clashes_with(const OutputFile& other) const;
    // Whether this is the regular file input, which writing it would empty
    // or grow while it is read.
    bool overwrites(const ReadFile& input) const {
        return regular_ && device_ == input.device && inode_ == input.inode;
    }
    // Empties a regular file opened by name, before the first write.
    void empty();
    // Adds text; written out once complete lines amount to enough.
    void write(std::string_view text);
    // Writes everything held and closes; true when every byte got out.
    bool close();
    // Why the output failed ("" while it has not).
    const std::string& error() const { return error_; }

private:
    void flush_lines();
    void write_out(std::string_view bytes);
    void fail(int error_number);

    int fd_ = -1;
    bool own_fd_ = false;
    bool regular_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string pending_;
    std::string error_;
};

}  // namespace launcher
