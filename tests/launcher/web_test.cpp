// silbora --web where it cannot serve: a clear line on standard error, a
// status of its own, and no address printed (an address printed would send
// the visitor to nothing, or to someone else's server). The page served
// in a browser is tested in tests/web/.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "launcher/options.h"
#include "launcher/shared/exit_status.h"
#include "support/launcher_support.h"

namespace {

using launcher_test::quoted;
using launcher_test::run_shell;
using launcher_test::run_silbora;
using launcher_test::ScratchDirectory;

// A listening socket on 127.0.0.1 at a port the kernel picks.
struct Listener {
    int socket_fd = -1;
    uint16_t port = 0;
    Listener() {
        socket_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (bind(socket_fd, generic, sizeof address) == 0 && listen(socket_fd, 1) == 0 &&
            getsockname(socket_fd, generic, &size) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~Listener() { close(socket_fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
};

TEST(Web, RefusesWhatItCannotServe) {
    ScratchDirectory no_programs;
    const auto no_python = run_shell("PATH=" + quoted(no_programs.path.string()) + " " +
                                     quoted(SILBORA_BINARY) + " --web </dev/null");
    if (no_python.status == launcher::status::no_input) {
        EXPECT_NE(no_python.err.find("not built"), std::string::npos) << no_python.err;
        GTEST_SKIP() << "the web page was not built: " << no_python.err;
    }
    EXPECT_EQ(no_python.status, launcher::status::unavailable) << no_python.err;
    EXPECT_NE(no_python.err.find("python3"), std::string::npos) << no_python.err;
    EXPECT_EQ(no_python.out, "");

    Listener taken;
    ASSERT_NE(taken.port, 0);
    const auto in_use = run_silbora("--web --port " + std::to_string(taken.port));
    EXPECT_EQ(in_use.status, launcher::status::unavailable) << in_use.err;
    EXPECT_NE(in_use.err.find("in use"), std::string::npos) << in_use.err;
    EXPECT_EQ(in_use.out, "");
}

// The address is the one output: lost, the server is stopped and the status
// says so.
TEST(Web, ALostAddressEndsTheRunWithStatus74) {
    const auto o = run_shell("timeout 30 " + quoted(SILBORA_BINARY) + " --web >/dev/full");
    if (o.status == launcher::status::no_input || o.status == launcher::status::unavailable) {
        GTEST_SKIP() << "nothing to serve here: " << o.err;
    }
    EXPECT_EQ(o.status, launcher::status::output_lost) << o.err;
    EXPECT_NE(o.err.find("cannot write the address to standard output"), std::string::npos) << o.err;
}

}  // namespace
