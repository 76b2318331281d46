// The files of drive C: that a run reads (the message file, the module's
// image, its pattern file and the drive's exceptions), found by the walk
// the run itself takes and noted by device and inode before any output is
// emptied, so that no output named by another spelling or link of one of
// them can empty it first.
#pragma once

#include <string>
#include <vector>

#include "launcher/files/named_files.h"
#include "vpc/machine.h"

namespace launcher {

// The drive's own exceptions, read after the user's.
inline constexpr const char* drive_exceptions = "C:\\QUILMAR\\USDICT.EXC";

// Adds the drive's files that a run of machine (its drive mounted, its
// current directory set) with environment will read to files. With
// patterns_chosen the module takes the user's pattern file, not the one
// its image names. To add one: note it here by the name the run opens it.
void note_drive_files(const vpc::Machine& machine, const std::vector<std::string>& environment,
                      bool patterns_chosen, std::vector<ReadFile>& files);

}  // namespace launcher
