// Fuzz target for DOS names on a real temporary drive, made once:
//   drive/   MSGS/SILBORA.MSG  Mixed/Deep/File.Txt  TOP.TXT  FIFO
//            INNER -> MSGS  CHAIN -> Mixed/../INNER  ABS -> <drive>/Mixed
//            SELF -> .  LOOP -> LOOP  OUT -> <outside>  UP -> MSGS/../../outside
//            LEAK.TXT -> <outside>/secret.txt  Mixed/Deep/BACK -> ../../TOP.TXT
//   outside/ secret.txt
//   byte 0   the current directory: \, \MSGS, \Mixed\Deep, \INNER or \CHAIN
//   the rest the name (up to 127 bytes, as DOS takes it)
// Stops on a name that resolves or opens to anything outside the drive
// (the open descriptor's real path is checked, and the host path's), on a
// result that is neither 0 nor a DOS error for a missing file or path, on
// a current directory that does not stay inside, and on a leaked
// descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t name_limit = 127;
constexpr const char* current_directories[] = {"\\", "\\MSGS", "\\Mixed\\Deep", "\\INNER", "\\CHAIN"};
constexpr std::size_t current_directory_count = sizeof current_directories / sizeof current_directories[0];

using fuzz::fail;

struct Tree {
    fs::path base;
    fs::path drive;
    fs::path outside;
};

void file(const fs::path& at, std::string_view text) {
    fs::create_directories(at.parent_path());
    fuzz::write_file(at, text);
}

const Tree& tree() {
    static const Tree t = [] {
        Tree made;
        made.base = fuzz::scratch_folder();
        made.drive = made.base / "drive";
        made.outside = made.base / "outside";
        file(made.drive / "MSGS" / "SILBORA.MSG", "8\r\n");
        file(made.drive / "Mixed" / "Deep" / "File.Txt", "x");
        file(made.drive / "TOP.TXT", "top");
        file(made.outside / "secret.txt", "secret");
        if (mkfifo((made.drive / "FIFO").c_str(), 0600) != 0) {
            fail("cannot make the FIFO");
        }
        fs::create_directory_symlink("MSGS", made.drive / "INNER");
        fs::create_directory_symlink("Mixed/../INNER", made.drive / "CHAIN");
        fs::create_directory_symlink(made.drive / "Mixed", made.drive / "ABS");
        fs::create_directory_symlink(".", made.drive / "SELF");
        fs::create_symlink("LOOP", made.drive / "LOOP");
        fs::create_directory_symlink(made.outside, made.drive / "OUT");
        fs::create_directory_symlink("MSGS/../../outside", made.drive / "UP");
        fs::create_symlink(made.outside / "secret.txt", made.drive / "LEAK.TXT");
        fs::create_symlink("../../TOP.TXT", made.drive / "Mixed" / "Deep" / "BACK");
        return made;
    }();
    return t;
}

bool inside_drive(const std::string& real) {
    const std::string root = tree().drive.string();
    return real.compare(0, root.size(), root) == 0 &&
           (real.size() == root.size() || real[root.size()] == '/');
}

// The real path of an open descriptor.
std::string real_path_of(int fd) {
    std::error_code ec;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) {
        fail("cannot read the descriptor's path");
    }
    return real.string();
}

void check_code(uint16_t code) {
    if (code != 0 && code != platform::dos_error_file_not_found &&
        code != platform::dos_error_path_not_found) {
        fail("unexpected result " + std::to_string(code));
    }
}

vpc::Machine& machine() {
    static vpc::Machine* m = [] {
        auto* made = new vpc::Machine;
        std::string error;
        if (!vpc::mount_drive(*made, tree().drive.string(), error)) {
            fail(error);
        }
        return made;
    }();
    return *m;
}

int lowest_free_descriptor() {
    const int fd = dup(0);
    close(fd);
    return fd;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tree();
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > name_limit + 1) {
        return 0;
    }
    vpc::Machine& m = machine();
    m.dos_files.current_directory = current_directories[data[0] % current_directory_count];
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    if (name.find('\0') != std::string::npos) {
        return 0;  // DOS sees a name up to its first zero byte
    }
    const int free_before = lowest_free_descriptor();

    std::string host;
    const uint16_t resolved = vpc::resolve_dos_name(m, name, host);
    check_code(resolved);
    if (resolved == 0) {
        std::error_code ec;
        const fs::path real = fs::canonical(host, ec);
        if (!ec && !inside_drive(real.string())) {
            fail("'" + name + "' resolves to " + real.string());
        }
    }
    {
        vpc::HostFd opened;
        std::string path;
        const uint16_t code = vpc::open_dos_name(m, name, opened, path);
        if (code != resolved) {
            fail("opening and resolving disagree on '" + name + "'");
        }
        if (code == 0 && !inside_drive(real_path_of(opened.get()))) {
            fail("'" + name + "' opens " + real_path_of(opened.get()));
        }
    }
    std::string error;
    if (vpc::set_current_directory(m, name, error)) {
        vpc::HostFd opened;
        std::string path;
        if (vpc::open_dos_name(m, ".", opened, path) != 0 || !inside_drive(real_path_of(opened.get()))) {
            fail("the current directory '" + name + "' leaves the drive");
        }
    }
    if (lowest_free_descriptor() != free_before) {
        fail("a descriptor was left open");
    }
    return 0;
}
