// The workbench's commands, for the people who write and choose pattern
// files: --why (every step from the patterns to the points of each word),
// --check FILE (a file of expected hyphenations against what the program
// finds) and --compare OTHER (the words whose points two pattern sets give
// differently). Each runs over the settings of the interactive program
// (language, code page, exceptions, resident limits) without booting it.
#pragma once

#include <string>

#include "launcher/languages/language_setup.h"
#include "launcher/options.h"

namespace launcher::workbench {

// True when the command line asks for one of the commands (--why with
// words, --check, --compare); --why alone is the interactive explanation.
bool wants_command(const Options& options);

// Runs it; returns the exit status: 0, 1 when --check or --compare found a
// difference, or the launcher's own (66 for an input that cannot be read,
// 74 for output that cannot be written, 70 when a job ended before its
// words were done).
int run_command(const Options& options, const LanguageSetup& language);

}  // namespace launcher::workbench
