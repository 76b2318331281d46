// silbora --dos: DOSBox started in the DOS package's folder on its
// DOSBOX.CONF (a stand-in dosbox on PATH records what it was given), its
// status passed on, and a clear line where DOSBox is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::read_file;
using launcher_test::run_shell;
using launcher_test::ScratchDirectory;

TEST(DosSession, StartsDosboxInThePackageFolderOnItsConfig) {
    ScratchDirectory scratch;
    const fs::path record = scratch.path / "record";
    const fs::path fake = scratch.path / "dosbox";
    std::ofstream(fake) << "#!/bin/sh\npwd >'" << record.string() << "'\necho \"$@\" >>'" << record.string()
                        << "'\ntest -f DOSBOX.CONF && test -f SILBORA.BAT && exit 3\nexit 9\n";
    fs::permissions(fake, fs::perms::owner_all);
    const auto o =
        run_shell("PATH=" + quoted(scratch.path.string()) + " " + quoted(SILBORA_BINARY) + " --dos");
    if (o.status == 66) {
        GTEST_SKIP() << "the DOS package was not built: " << o.err;
    }
    EXPECT_EQ(o.status, 3) << o.err;
    const std::string seen = read_file(record);
    EXPECT_NE(seen.find("silbora-dos\n-conf DOSBOX.CONF\n"), std::string::npos) << seen;
}

TEST(DosSession, WithoutDosboxSaysHowToGetIt) {
    ScratchDirectory empty;
    const auto o = run_shell("PATH=" + quoted(empty.path.string()) + " " + quoted(SILBORA_BINARY) + " --dos");
    if (o.status == 66) {
        GTEST_SKIP() << "the DOS package was not built: " << o.err;
    }
    EXPECT_EQ(o.status, 69);
    EXPECT_NE(o.err.find("silbora: DOSBox is not installed"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

}  // namespace
