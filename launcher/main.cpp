// silbora: boots the virtual PC and runs the hyphenation checker on it.
#include <exception>
#include <iostream>

#include "launcher/launcher.h"
#include "launcher/options.h"

int main(int argc, char** argv) {
    try {
        return launcher::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "silbora: internal error: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "silbora: internal error\n";
    }
    return launcher::status::machine_fault;
}
