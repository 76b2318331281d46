// The drive's files a run reads, noted before any output is emptied.
#include "launcher/files/drive_files.h"

#include <string_view>

#include "components/module/module_standin.h"
#include "components/module/pattern_file.h"
#include "contracts/module.h"
#include "driver/driver.h"
#include "vpc/dos_files.h"
#include "vpc/dos_names.h"

namespace launcher {

namespace {

constexpr char separator = ';';
constexpr char backslash = '\\';
constexpr std::string_view message_variable = "MSG";  // the message file's extension
constexpr std::string_view path_variable = "PATH";

// Notes the DOS file name when the drive holds it.
void note_dos_file(const vpc::Machine& machine, const std::string& name, const std::string& named,
                   std::vector<ReadFile>& files) {
    vpc::HostFd opened;
    std::string host_path;
    if (vpc::open_dos_name(machine, name, opened, host_path) == 0) {
        note_read_file(opened.get(), named, files);
    }
}

// The value of the first entry named variable, "" when there is none.
std::string_view value_of(const std::vector<std::string>& environment, std::string_view variable) {
    for (const std::string& entry : environment) {
        const std::string_view e(entry);
        if (e.size() > variable.size() && e.substr(0, variable.size()) == variable &&
            e[variable.size()] == '=') {
            return e.substr(variable.size() + 1);
        }
    }
    return {};
}

// The message file in each directory of a search list, up to its first
// empty entry, as the program's search joins them.
void note_along(const vpc::Machine& machine, std::string_view list, std::vector<ReadFile>& files) {
    while (!list.empty()) {
        const std::size_t end = list.find(separator);
        const std::string_view directory = list.substr(0, end);
        if (directory.empty()) {
            return;
        }
        const char last = directory.back();
        const bool ended = last == backslash || last == '/' || last == ':';
        const std::string name = std::string(directory) + (ended ? "" : "\\") + silbora::message_file;
        note_dos_file(machine, name, "the message file " + name, files);
        if (end == std::string_view::npos) {
            return;
        }
        list.remove_prefix(end + 1);
    }
}

}  // namespace

void note_drive_files(const vpc::Machine& machine, const std::vector<std::string>& environment,
                      bool patterns_chosen, std::vector<ReadFile>& files) {
    // the message file: each place the program's search may find it
    note_dos_file(machine, silbora::message_file, std::string("the message file ") + silbora::message_file,
                  files);
    note_along(machine, value_of(environment, message_variable), files);
    note_along(machine, value_of(environment, path_variable), files);

    note_dos_file(machine, drive_exceptions, std::string("the drive's exceptions ") + drive_exceptions,
                  files);

    vpc::HostFd image;
    std::string host_path;
    if (vpc::open_dos_name(machine, contracts::module::module_path, image, host_path) != 0) {
        return;
    }
    note_read_file(image.get(), std::string("the module ") + contracts::module::module_path, files);
    const std::string patterns = patterns_chosen ? "" : components::image_pattern_name(image.get());
    vpc::HostFd opened;
    std::string why;
    if (!patterns.empty() && components::open_pattern_file(machine, patterns, opened, why)) {
        note_read_file(opened.get(), "the module's patterns " + patterns, files);
    }
}

}  // namespace launcher
