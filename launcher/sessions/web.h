// --web: serves the web page's folder on 127.0.0.1 with python3's
// http.server and prints the page's address once it answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

// The page's address for a port.
std::string web_address(uint16_t port);

// The server's command line: python3 -m http.server on 127.0.0.1 only.
std::vector<std::string> web_server_command(const std::string& python, const std::string& folder,
                                            uint16_t port);

// Serves the page until the server stops (Ctrl-C); returns the exit status.
int serve_web(uint16_t port);

}  // namespace launcher
