// Running the built silbora for the launcher's tests: a command line, its
// exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace launcher_test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Row number (from 0) of a screen file's text, one row a line.
inline std::string row(const std::string& screen, int number) {
    std::size_t at = 0;
    for (int i = 0; i < number; ++i) {
        at = screen.find('\n', at) + 1;
    }
    return screen.substr(at, screen.find('\n', at) - at);
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// A scratch directory of the test's own, removed at the end.
struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        char name[] = "/tmp/silbora-launcher-XXXXXX";
        path = mkdtemp(name);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Copies the message file of the bundled drive (the files at its top) into
// directory.
inline void copy_bundled_messages(const std::filesystem::path& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SILBORA_DATA) + "/drive")) {
        if (entry.is_regular_file() && entry.path().extension() != "") {
            std::filesystem::copy(entry.path(), directory / entry.path().filename());
        }
    }
}

// A drive with the bundled message file and a module file that holds no
// code, so that the first far call into the module stops the machine.
inline void make_faulting_drive(const std::filesystem::path& drive) {
    copy_bundled_messages(drive);
    std::filesystem::create_directory(drive / "QUILMAR");
    std::ofstream(drive / "QUILMAR" / "USDICT.DH1", std::ios::binary) << std::string(64, '\0');
}

// Runs "sh -c COMMAND" with standard output and error caught.
inline Outcome run_shell(const std::string& command) {
    ScratchDirectory scratch;
    const std::string out = (scratch.path / "out").string();
    const std::string err = (scratch.path / "err").string();
    const int raw = std::system(("(" + command + ") >" + quoted(out) + " 2>" + quoted(err)).c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = read_file(out);
    o.err = read_file(err);
    return o;
}

// Runs silbora with arguments (already quoted as needed), input from
// standard_input (a file name) unless empty.
inline Outcome run_silbora(const std::string& arguments, const std::string& standard_input = "/dev/null") {
    return run_shell(quoted(SILBORA_BINARY) + " " + arguments + " <" + quoted(standard_input));
}

// A command line silbora refuses: the status it ends with and a piece of
// its message on standard error; nothing goes to standard output.
struct Refusal {
    std::string arguments;
    int status;
    std::string says;
};

inline void expect_refused(const Refusal& c) {
    const Outcome o = run_silbora(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.arguments << "\n" << o.err;
    EXPECT_EQ(o.out, "") << c.arguments;
}

}  // namespace launcher_test
