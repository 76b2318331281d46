// silbora: boots the virtual PC and runs the hyphenation checker on it.
#include <exception>
#include <string>

#include "launcher/launcher.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"

int main(int argc, char** argv) {
    try {
        return launcher::run(argc, argv);
    } catch (const std::exception& error) {
        launcher::complain(std::string("internal error: ") + error.what());
    } catch (...) {
        launcher::complain("internal error");
    }
    return launcher::status::machine_fault;
}
