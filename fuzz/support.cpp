// What every fuzz target shares (see support.h).
#include "support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace fuzz {

namespace fs = std::filesystem;

void fail(std::string_view why) {
    // The precision bounds the print because a string_view need not end in a null.
    std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name, static_cast<int>(why.size()),
                 why.data());
    // abort runs no atexit handlers, which is what leaves the scratch folder in place after a
    // finding.
    std::abort();
}

namespace {

// never destroyed: the removal at exit runs after static destructors may have
const fs::path* made_folder = nullptr;

void remove_scratch_folder() {
    // With an error code, a failed removal is ignored instead of throwing during exit.
    std::error_code ec;
    fs::remove_all(*made_folder, ec);
}

}  // namespace

const fs::path& scratch_folder() {
    if (made_folder == nullptr) {
        std::error_code ec;
        const fs::path under =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // mkdtemp replaces the six X's in place, so pattern then holds the folder's real name.
        std::string pattern =
            (under / (std::string("silbora-") + program_invocation_short_name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("no temporary directory");
        }
        made_folder = new fs::path(fs::canonical(pattern));
        // Registered once, after made_folder is set, so the handler has a path to follow.
        std::atexit(remove_scratch_folder);
    }
    return *made_folder;
}

void write_file(const fs::path& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail("cannot write " + path.filename().string());
    }
    // write may take only part: of 10 bytes with 4 put, the last 6 go round again. Empty bytes
    // leave an empty file.
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put <= 0) {
            fail("cannot write " + path.filename().string());
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    close(fd);
}

}  // namespace fuzz
