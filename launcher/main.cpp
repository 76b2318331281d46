// silbora: boots the virtual PC and runs the hyphenation checker on it.
#include <cstdio>
#include <exception>

#include "launcher/launcher.h"
#include "launcher/options.h"

int main(int argc, char** argv) {
    try {
        return launcher::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "silbora: internal error: %s\n", error.what());
    } catch (...) {
        std::fputs("silbora: internal error\n", stderr);
    }
    return launcher::status::machine_fault;
}
