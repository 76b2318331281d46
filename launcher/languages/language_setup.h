// What the language options make of a run: the module stand-in's pattern
// file, code page and exceptions, the resident's settings that follow the
// language, and the code page the screen and the keys use.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "components/module/module_standin.h"
#include "components/resident/resident_standin.h"
#include "contracts/exceptions.h"
#include "host/codepage.h"
#include "launcher/files/named_files.h"
#include "launcher/options.h"
#include "vpc/machine.h"

namespace launcher {

// The resident's word characters by code: true for a word character.
using WordCharacterTable = std::array<bool, 256>;

// Where one of the user's exceptions was read: the file as named, its line.
struct ExceptionOrigin {
    std::string file;
    std::size_t line = 0;
};

struct LanguageSetup {
    components::ModuleSettings module;
    std::shared_ptr<components::ExceptionTable> exceptions;  // filled here; module.exceptions names it
    bool with_origins = false;                               // exception_origins kept
    std::vector<ExceptionOrigin> exception_origins;          // one for each word of exceptions
    std::vector<ReadFile> read_files;                        // the pattern and exception files read
    components::ResidentSettings resident;
    WordCharacterTable word_characters{};  // those resident gives
    const host::CodePage* page = &host::code_page_437();
};

// Resolves --language, --patterns, --code-page and --exceptions. Returns 0,
// or the launcher's status with error set.
// With origins, each exception's file and line are kept too.
int prepare_language(const Options& options, LanguageSetup& setup, std::string& error,
                     bool with_origins = false);

// Appends the exceptions of the drive's exception file, when there is one.
// Returns 0, or the launcher's status with error set.
int read_drive_exceptions(const vpc::Machine& machine, LanguageSetup& setup, std::string& error);

// Reads the exception file open on fd (UTF-8 when utf8, else bytes of
// page) a piece at a time, adding its words to table. A word with a letter
// that is not one of word_characters is malformed. Returns 0, or the
// launcher's status with error "NAME:LINE: why" (a malformed line) or
// "NAME: cannot be opened: why". With origins, the name and line of each
// word added go there too.
int read_exception_file(int fd, const std::string& name, bool utf8, const host::CodePage& page,
                        const WordCharacterTable& word_characters, components::ExceptionTable& table,
                        std::string& error, std::vector<ExceptionOrigin>* origins = nullptr);

}  // namespace launcher
