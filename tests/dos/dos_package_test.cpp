// The DOS package as a user gets it: the folder and its zip, and the
// folder started the way its README says.
#include <gtest/gtest.h>

#include <cctype>

#include "host/dos_languages.h"
#include "support/dosbox_rig_support.h"

namespace {

using namespace dosbox_rig;

const fs::path dist = SILBORA_DOS_DIST;

// The folder a DOS user gets, and the zip that holds it: exactly the files
// its README lists, the README and the batch with DOS line ends, the README
// within 80 columns.
TEST(DosPackage, ZipHoldsTheUsersFolder) {
    if (!fs::exists(SILBORA_DOS_ZIP)) {
        GTEST_SKIP() << "the DOS package was not built";
    }
    Scratch scratch;
    const std::string listing = (scratch.dir / "listing").string();
    ASSERT_EQ(std::system(("'" SILBORA_CMAKE "' -E tar tf '" SILBORA_DOS_ZIP "' >'" + listing + "'").c_str()),
              0);
    std::istringstream names(read_file(listing));
    std::vector<std::string> files;
    for (std::string name; std::getline(names, name);) {
        if (name.back() != '/') {
            files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = {
        "silbora-dos/DOSBOX.CONF",        "silbora-dos/QUILMAR/USDICT.DH1", "silbora-dos/QUILMAR/USDICT.DH2",
        "silbora-dos/QUILMAR/USDICT.PAT", "silbora-dos/README.TXT",         "silbora-dos/RESIDENT.COM",
        "silbora-dos/SILBORA.BAT",        "silbora-dos/SILBORA.COM",        "silbora-dos/SILBORA.MSG",
    };
    // every language of the table whose Debian patterns are installed, and
    // the README's line for it: its KEYB layout and page, then RESIDENT
    const std::string readme = read_file(dist / "README.TXT");
    for (const host::DosLanguage& l : host::dos_languages) {
        if (!fs::exists(std::string("/usr/share/hyphen/hyph_") + l.file + ".dic")) {
            continue;
        }
        expected.push_back(std::string("silbora-dos/QUILMAR/") + l.dos_name + ".PAT");
        std::string keyboard = l.keyboard;
        for (char& c : keyboard) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const std::string line = "KEYB " + keyboard + " " + std::to_string(l.code_page) +
                                 "   RESIDENT patterns=\\QUILMAR\\" + l.dos_name + ".PAT\r\n";
        EXPECT_NE(readme.find(line), std::string::npos) << "README.TXT has no line " << line;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    for (const std::string& name : expected) {
        EXPECT_TRUE(fs::exists(dist.parent_path() / name)) << name;
    }
    for (const char* text : {"README.TXT", "SILBORA.BAT"}) {
        std::istringstream lines(read_file(dist / text));
        for (std::string line; std::getline(lines, line);) {
            ASSERT_FALSE(line.empty()) << text << ": a line without CR LF";
            EXPECT_EQ(line.back(), '\r') << text << ": " << line;
            EXPECT_LE(line.size(), 81u) << text << ": " << line;
        }
    }
}

// The folder started as its README says: DOSBox on DOSBOX.CONF, in the
// folder, mounts it, runs SILBORA.BAT, which loads RESIDENT and then runs
// SILBORA (here SCRDUMP in its place, which keeps the screen at that
// moment), and closes when the batch ends.
TEST(DosPackage, ShippedConfigRunsTheBatch) {
    SKIP_WITHOUT_DOSBOX();
    if (machine != dos_machine::Machine::dosbox || !fs::exists(dist / "DOSBOX.CONF")) {
        GTEST_SKIP() << "the shipped configuration is for DOSBox";
    }
    Scratch scratch;
    const fs::path folder = scratch.dir / "silbora-dos";
    fs::copy(dist, folder, fs::copy_options::recursive);
    fs::copy_file(package / "SCRDUMP.COM", folder / "SILBORA.COM", fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + folder.string() + "' && HOME='" + scratch.dir.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                                std::to_string(dosbox_timeout_seconds) + " dosbox -conf DOSBOX.CONF >'" +
                                (scratch.dir / "dosbox.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(scratch.dir / "dosbox.log");
    const std::string screen = screen_text(read_file(folder / "SCREEN.BIN"));
    EXPECT_NE(screen.find("Resident dictionary installed."), std::string::npos) << screen;
}

}  // namespace
