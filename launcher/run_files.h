// The files a run reads and writes by name on the command line: the keys
// read whole, and the outputs (screen, trace, help text), where every byte
// that cannot be written is noticed and the reason kept, so that a lost
// output never passes for success. "-" is standard input or output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// Reads the whole of the file name ("-": standard input) into bytes. False
// with error set (e.g. "is a directory") when it cannot be read.
bool read_whole_file(const std::string& name, std::vector<uint8_t>& bytes, std::string& error);

// An output named on the command line. Text is kept until whole lines have
// gathered and written line by line, so that an output cut short by the
// process ending still ends with a complete line.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens name for writing ("-": standard output). False with error() set.
    bool open(const std::string& name);
    bool is_open() const { return fd_ >= 0; }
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
    std::string pending_;
    std::string error_;
};

}  // namespace launcher
