// The hyphenation module stand-in: the native routine that the thunk at
// offset 0 of the load image of QUILMAR\USDICT.DH1 names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/module/exception_table.h"
#include "host/replacement.h"
#include "vpc/machine.h"

namespace components {

// Where the load image names the module's own pattern file: a string
// ending in NUL at this offset, within the limit.
constexpr uint16_t image_pattern_path = 8;
constexpr std::size_t pattern_path_limit = 256;

// The pattern file the module image open on image_fd names (empty when it
// names none), read through that descriptor.
std::string image_pattern_name(int image_fd);

// What the launcher tells the module beyond its image.
struct ModuleSettings {
    std::string patterns;  // the pattern file's name as the user gave it, for messages
    // its bytes, read once and checked by the launcher; null: the file the image names
    std::shared_ptr<const std::string> pattern_bytes;
    uint16_t code_page = 437;                          // of the words typed
    std::shared_ptr<const ExceptionTable> exceptions;  // consulted first; may be null
};

// The module's state on one machine: its patterns and the limits it works
// with. Held by what install_hyphen_module returns and by the routine on
// the machine, so it lives as long as either.
struct InstalledModule;

// Registers the module's native routine on machine (under the fixed number
// that the image's thunk names).
std::shared_ptr<const InstalledModule> install_hyphen_module(vpc::Machine& machine,
                                                             const ModuleSettings& settings = {});

// Why the module's patterns did not load when it last tried (every word
// then gets no result); empty when they loaded or it never tried.
std::string patterns_problem(const InstalledModule& module);

// The non-standard points of word (code page bytes, as the program handed
// it over) when the module hyphenated it last; none otherwise.
std::vector<host::Replacement> word_replacements(const InstalledModule& module, std::string_view word);

}  // namespace components
