// The open along the search path on a mounted drive: the names tried, in
// order, for a current directory and an environment, and which one opened.
// HOME, MSGDIR and PATHDIR each hold SILBORA.MSG; MSGDIR and PATHDIR also
// NOEXT; EMPTY holds neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue_machine_support.h"

namespace {

using namespace silbora;

using catalogue_test::CatalogueMachine;
using catalogue_test::MachineSetup;
using Names = std::vector<std::string>;

// SILBORA_TEST_DATA has to be a string literal, since the path is made by joining adjacent
// literals.
const std::string search_drive = SILBORA_TEST_DATA "/search";

// The table fills this by position, so a field added or moved here shifts the meaning of every
// row.
struct SearchCase {
    const char* what;
    const char* current_directory;
    // Whole NAME=value strings in the order the program sees them. Order and case matter to the
    // rows: some put PATH before MSG, repeat MSG or spell a name in lower case.
    Names environment;
    const char* name;
    // Compared as a whole list, so an extra attempt, a missing one or a swapped pair fails the
    // case even when the right file opens.
    Names tried;  // every name handed to DOS, in order
    bool opens;   // whether the last of them opened
};

// The length counts the leading backslash, so it must be at least 1. With "\silbora.msg" (12
// characters) behind it, a directory of 51 gives a joined name of 63 and one of 52 gives 64.
std::string long_directory(std::size_t length) { return "\\" + std::string(length - 1, 'D'); }

// clang-format off
const std::vector<SearchCase> search_cases = {
    {"current directory first", "\\HOME", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"}, "silbora.msg",
     {"silbora.msg"}, true},
    {"MSG before PATH", "\\EMPTY", {"PATH=\\PATHDIR", "MSG=\\MSGDIR"}, "silbora.msg",
     {"silbora.msg", "\\MSGDIR\\silbora.msg"}, true},
    {"each entry of MSG, then PATH", "\\EMPTY", {"MSG=\\NONE;\\HOME\\..\\EMPTY", "PATH=C:\\X;\\PATHDIR;\\MSGDIR"},
     "silbora.msg", {"silbora.msg", "\\NONE\\silbora.msg", "\\HOME\\..\\EMPTY\\silbora.msg", "C:\\X\\silbora.msg",
                     "\\PATHDIR\\silbora.msg"}, true},
    {"MSG unset", "\\EMPTY", {"PATH=\\PATHDIR"}, "silbora.msg", {"silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"variable names are upper case", "\\EMPTY", {"msg=\\MSGDIR", "Path=\\MSGDIR", "PATH=\\PATHDIR"},
     "silbora.msg", {"silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"a name that only starts like the variable", "\\EMPTY", {"MSGS=\\MSGDIR", "MS=\\MSGDIR", "PATH=\\PATHDIR"},
     "silbora.msg", {"silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"the extension names the variable, cut to 3", "\\EMPTY", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"},
     "other.msgx", {"other.msgx", "\\MSGDIR\\other.msgx", "\\PATHDIR\\other.msgx"}, false},
    {"rooted name tried once", "\\EMPTY", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"}, "\\silbora.msg",
     {"\\silbora.msg"}, false},
    {"slash-rooted name tried once", "\\EMPTY", {"MSG=\\MSGDIR"}, "/silbora.msg", {"/silbora.msg"}, false},
    {"name with a drive tried once", "\\EMPTY", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"}, "C:silbora.msg",
     {"C:silbora.msg"}, false},
    {"rooted name found as given", "\\EMPTY", {"MSG=\\MSGDIR"}, "\\HOME\\silbora.msg", {"\\HOME\\silbora.msg"},
     true},
    {"no extension: PATH only", "\\EMPTY", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"}, "noext",
     {"noext", "\\PATHDIR\\noext"}, true},
    {"a period in a directory is no extension", "\\EMPTY", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"}, "D.MSG\\noext",
     {"D.MSG\\noext", "\\PATHDIR\\D.MSG\\noext"}, false},
    {"a name ending in a period: PATH only", "\\EMPTY", {"MSG=\\MSGDIR", "PATH=\\PATHDIR"}, "other.",
     {"other.", "\\PATHDIR\\other."}, false},
    {"no second backslash; a drive alone is its current directory", "\\EMPTY",
     {"MSG=\\NONE\\;/NONE/;C:", "PATH=\\PATHDIR\\"}, "silbora.msg",
     {"silbora.msg", "\\NONE\\silbora.msg", "/NONE/silbora.msg", "C:silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"empty first entry ends the variable", "\\EMPTY", {"MSG=;\\MSGDIR", "PATH=\\PATHDIR"}, "silbora.msg",
     {"silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"empty value", "\\EMPTY", {"MSG=", "PATH=\\PATHDIR"}, "silbora.msg",
     {"silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"two separators stop the walk", "\\EMPTY", {"MSG=\\NONE;;\\MSGDIR", "PATH=\\X;;\\PATHDIR"}, "silbora.msg",
     {"silbora.msg", "\\NONE\\silbora.msg", "\\X\\silbora.msg"}, false},
    {"a trailing separator is an empty entry", "\\EMPTY", {"MSG=\\NONE;", "PATH=\\PATHDIR"}, "silbora.msg",
     {"silbora.msg", "\\NONE\\silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"a trailing space is kept", "\\EMPTY", {"MSG=\\MSGDIR ", "PATH=\\PATHDIR"}, "silbora.msg",
     {"silbora.msg", "\\MSGDIR \\silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    {"the first entry of a variable counts", "\\EMPTY", {"MSG=\\NONE", "MSG=\\MSGDIR", "PATH=\\PATHDIR"},
     "silbora.msg", {"silbora.msg", "\\NONE\\silbora.msg", "\\PATHDIR\\silbora.msg"}, true},
    // the working strings hold 63 characters: longer entries and joined
    // names are passed over, never cut
    {"entry of 64 passed over", "\\EMPTY", {"MSG=" + long_directory(64) + ";\\MSGDIR"}, "silbora.msg",
     {"silbora.msg", "\\MSGDIR\\silbora.msg"}, true},
    {"joined name of 63 tried, 64 passed over", "\\EMPTY",
     {"MSG=" + long_directory(51) + ";" + long_directory(52)}, "silbora.msg",
     {"silbora.msg", long_directory(51) + "\\silbora.msg"}, false},
    {"a value longer than the entry buffer", "\\EMPTY",
     {"PATH=" + [] {
          std::string v;
          // Ten entries of 4 characters and fifty of 5, separators included, make 290; with
          // \PATHDIR the value is 298 characters. The only directory that holds NOEXT comes last,
          // so the open succeeds only if the walk gets through the whole value.
          for (int i = 0; i < 60; ++i) {
              v += "\\N" + std::to_string(i) + ";";
          }
          return v + "\\PATHDIR";
      }()},
     "noext",
     [] {
         Names n{"noext"};
         // Must run over the same numbers as the loop that builds the value above.
         for (int i = 0; i < 60; ++i) {
             n.push_back("\\N" + std::to_string(i) + "\\noext");
         }
         n.push_back("\\PATHDIR\\noext");
         return n;
     }(),
     true},
};
// clang-format on

TEST(SearchPath, NamesTriedInOrder) {
    for (const SearchCase& c : search_cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case, so opens starts empty and no environment carries over. It
        // has to exist before the call, which takes no machine as an argument.
        CatalogueMachine m(MachineSetup{search_drive, c.current_directory, c.environment});
        const int16_t handle = open_on_path(c.name, platform::open_read_only);
        EXPECT_EQ(m.opens, c.tried);
        // Handle 0 counts as opened; the test is on the sign alone.
        EXPECT_EQ(handle >= 0, c.opens) << "handle " << handle;
        if (handle >= 0) {
            platform::file_close(handle);
        } else {
            // A failure must be exactly -1, not just some negative value.
            EXPECT_EQ(handle, -1);
        }
    }
}

TEST(SearchPath, LastErrorRestoredAfterASuccessFoundBySearch) {
    const uint16_t before = 77;
    {
        CatalogueMachine m(MachineSetup{search_drive, "\\EMPTY", {"MSG=\\NONE;\\MSGDIR"}});
        // Set after the machine is made and right before the call, so that nothing but the search
        // can change it.
        platform::set_last_error(before);
        const int16_t handle = open_on_path("silbora.msg", platform::open_read_only);
        ASSERT_GE(handle, 0);
        // Three names tried means two opens failed before \MSGDIR answered, so there was an error
        // to undo; a hit at the first name would prove nothing.
        EXPECT_EQ(m.opens.size(), 3u);
        EXPECT_EQ(platform::last_error(), before);
    }
    {
        // a failure keeps the cause of the last attempt: a missing directory
        CatalogueMachine m(MachineSetup{search_drive, "\\EMPTY", {"MSG=\\MSGDIR\\NOEXT", "PATH=\\NONE"}});
        // Set again so that the error checked below must come from this search and not from an
        // earlier one.
        platform::set_last_error(before);
        EXPECT_EQ(open_on_path("silbora.msg", platform::open_read_only), -1);
        EXPECT_EQ(platform::last_error(), platform::dos_error_path_not_found);
    }
}

TEST(SearchPath, LongValueWithoutHeapTriesOnlyWholeEntries) {
    // The heap cannot hold the entry: what fits in the routine's own buffer
    // (255 characters) is walked, and the entry that may be cut there is not.
    std::string entry = "PATH=\\X;";  // so that the cut falls inside an entry
    // Stops at 303 characters, after \N60. With \PATHDIR added the string is 311 long, well past
    // the 255 that fit.
    for (int i = 0; entry.size() < 300; ++i) {
        entry += "\\N" + std::to_string(i) + ";";
    }
    entry += "\\PATHDIR";
    CatalogueMachine m(MachineSetup{search_drive, "\\EMPTY", {entry}});
    // Taking the largest free block leaves the search no room for a copy of the value. It must
    // come after the machine is set up and stay held during the call.
    void* hog = platform::heap_allocate(catalogue_test::largest_block());
    ASSERT_NE(hog, nullptr);
    // \PATHDIR does hold NOEXT, but lies beyond the cut; opening it would mean the walk went past
    // what fits.
    EXPECT_EQ(open_on_path("noext", platform::open_read_only), -1);

    // The 255 characters are counted from the start of the string, "PATH=" included.
    const std::string fitting = entry.substr(0, 255);
    // The index of the last separator within the cut. Here \N50 ends at 252 with its separator,
    // and the two characters left over are the start of \N51.
    const std::size_t whole = fitting.substr(0, fitting.rfind(';')).size();
    // Guards the setup: without the \X entry the cut would fall right after a separator and no
    // entry would be split.
    ASSERT_NE(fitting.back(), ';');
    Names expected{"noext", "\\X\\noext"};
    for (int i = 0;; ++i) {
        const std::string directory = "\\N" + std::to_string(i);
        // An entry counts when it ends at or before the last separator. \N50 starts at 248 and
        // ends at 252, so it is kept; \N51 would end at 257, which ends the loop.
        if (entry.find(directory + ";") + directory.size() > whole) {
            break;
        }
        expected.push_back(directory + "\\noext");
    }
    // Keeps the comparison from passing on a nearly empty list; with these lengths it holds 53
    // names.
    EXPECT_GT(expected.size(), 40u);
    EXPECT_EQ(m.opens, expected);
}

TEST(SearchPath, LoaderFindsTheFileAlongMsg) {
    // PATH stands first and has a SILBORA.MSG of its own, so the text read below tells which copy
    // was loaded.
    CatalogueMachine m(MachineSetup{search_drive, "\\EMPTY", {"PATH=\\PATHDIR", "MSG=\\MSGDIR"}});
    ASSERT_EQ(load_messages("silbora.msg", 1), 0);
    EXPECT_STREQ(get_message(0, 0), "msgdir");
    // The loader must have closed its file by the time it returns; the messages stay readable
    // without it.
    EXPECT_EQ(m.open_files(), 0u);
}

}  // namespace
