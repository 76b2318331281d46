// Drive C: and DOS names: separators, drive letters, case, the current
// directory, "." and "..", and every way out of the mounted directory.
#include <gtest/gtest.h>

#include "support/vpc_support.h"

namespace {

using namespace vpc_test;

// drive/   MSGS/silbora.msg  Mixed/File.Txt  TOP.TXT
//          INNER -> MSGS     OUT -> outside/  LEAK.TXT -> outside/secret.txt
//          CHAIN -> Mixed/../INNER  ABS -> <drive>/MSGS  LOOP -> LOOP
//          UP -> MSGS/../../outside  MSGS/BACK -> ../TOP.TXT  REAL/secret.txt
//          SIB -> <drive>REAL  SIBFILE -> <drive>REAL/secret.txt
// outside/ secret.txt
// driveREAL/ secret.txt (beside the drive: its name only starts with the drive's)
struct DriveTree : ::testing::Test {
    void SetUp() override {
        tree.file(tree.root() / "MSGS" / "silbora.msg", "8\r\n");
        tree.file(tree.root() / "Mixed" / "File.Txt", "x");
        tree.file(tree.root() / "TOP.TXT", "top");
        tree.file(tree.outside() / "secret.txt", "secret");
        fs::create_directory_symlink(tree.root() / "MSGS", tree.root() / "INNER");
        fs::create_directory_symlink(tree.outside(), tree.root() / "OUT");
        fs::create_symlink(tree.outside() / "secret.txt", tree.root() / "LEAK.TXT");
        fs::create_symlink("Mixed/../INNER", tree.root() / "CHAIN");
        fs::create_symlink(tree.root() / "MSGS", tree.root() / "ABS");
        fs::create_symlink("LOOP", tree.root() / "LOOP");
        fs::create_symlink("MSGS/../../outside", tree.root() / "UP");
        fs::create_symlink("../TOP.TXT", tree.root() / "MSGS" / "BACK");
        tree.file(tree.root() / "REAL" / "secret.txt", "inside");
        const fs::path sibling = tree.root().string() + "REAL";
        tree.file(sibling / "secret.txt", "secret");
        fs::create_directory_symlink(sibling, tree.root() / "SIB");
        fs::create_symlink(sibling / "secret.txt", tree.root() / "SIBFILE");
        std::string error;
        ASSERT_TRUE(vpc::mount_drive(m, tree.root().string(), error)) << error;
    }

    ScratchTree tree;
    vpc::Machine m;
};

TEST_F(DriveTree, NamesResolveInsideTheDrive) {
    struct Case {
        const char* current;
        const char* name;
        uint16_t code;
        const char* host;  // relative to the drive, when found
    };
    const Case cases[] = {
        {"\\", "C:\\MSGS\\SILBORA.MSG", 0, "MSGS/silbora.msg"},
        {"\\", "msgs/silbora.msg", 0, "MSGS/silbora.msg"},
        {"\\", "c:mixed\\FILE.txt", 0, "Mixed/File.Txt"},
        {"\\MSGS", "silbora.msg", 0, "MSGS/silbora.msg"},
        {"\\MSGS", "..\\TOP.TXT", 0, "TOP.TXT"},
        {"\\MSGS", "C:\\top.txt", 0, "TOP.TXT"},
        {"\\", "..\\..\\TOP.TXT", 0, "TOP.TXT"},  // ".." at the root stays there
        {"\\", "\\..\\MSGS\\.\\silbora.msg", 0, "MSGS/silbora.msg"},
        {"\\", "NOPE\\..\\TOP.TXT", 0, "TOP.TXT"},             // parts are applied first
        {"\\", "INNER\\silbora.msg", 0, "INNER/silbora.msg"},  // a link that stays inside
        {"\\", "CHAIN\\silbora.msg", 0, "CHAIN/silbora.msg"},  // links followed by hand
        {"\\", "abs\\silbora.msg", 0, "ABS/silbora.msg"},
        {"\\MSGS", "BACK", 0, "MSGS/BACK"},
        {"\\", "MSGS\\", 0, "MSGS"},
        {"\\MSGS", "C:\\", 0, ""},
        {"\\", "NOPE.TXT", 2, nullptr},
        {"\\", "", 2, nullptr},
        {"\\", "*.MSG", 2, nullptr},
        {"\\", "LEAK.TXT", 2, nullptr},  // link to a file outside
        {"\\", "NOPE\\silbora.msg", 3, nullptr},
        {"\\", "TOP.TXT\\X", 3, nullptr},  // a file is no directory
        {"\\", "TOP.TXT\\", 3, nullptr},
        {"\\", "MSGS\\\\silbora.msg", 3, nullptr},
        {"\\", "D:\\TOP.TXT", 3, nullptr},
        {"\\", "a:TOP.TXT", 3, nullptr},
        {"\\", "OUT\\secret.txt", 3, nullptr},  // link to a directory outside
        {"\\", "UP\\secret.txt", 3, nullptr},
        {"\\", "SIB\\secret.txt", 3, nullptr},  // a folder beside the drive whose name starts with its
        {"\\", "SIBFILE", 2, nullptr},
        {"\\", "LOOP\\X", 3, nullptr},
        {"\\", "LOOP", 2, nullptr},
        {"\\", "..\\outside\\secret.txt", 3, nullptr},
        {"\\MSGS", "..\\..\\outside\\secret.txt", 3, nullptr},
    };
    for (const Case& c : cases) {
        m.dos_files.current_directory = c.current;
        std::string host = "(unchanged)";
        EXPECT_EQ(vpc::resolve_dos_name(m, c.name, host), c.code) << c.current << " " << c.name;
        if (c.host != nullptr) {
            const fs::path expected = *c.host == '\0' ? tree.root() : tree.root() / c.host;
            EXPECT_EQ(host, expected.string()) << c.name;
        } else {
            EXPECT_EQ(host, "(unchanged)") << c.name;
        }
    }
}

TEST_F(DriveTree, CurrentDirectoryMustExist) {
    std::string error;
    EXPECT_TRUE(vpc::set_current_directory(m, "C:\\msgs", error)) << error;
    EXPECT_EQ(m.dos_files.current_directory, "\\MSGS");  // the name as the drive spells it
    std::string host;
    // A bare name is now looked up in \MSGS, so the change affects later lookups.
    EXPECT_EQ(vpc::resolve_dos_name(m, "SILBORA.MSG", host), 0);

    for (const char* bad : {"\\NOPE", "TOP.TXT", "D:\\", "OUT"}) {
        // Clearing the message first means the name found in it below comes from this call.
        error.clear();
        EXPECT_FALSE(vpc::set_current_directory(m, bad, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        // A refused change keeps the old directory, so each pass starts from \MSGS.
        EXPECT_EQ(m.dos_files.current_directory, "\\MSGS") << bad;
    }
    EXPECT_TRUE(vpc::set_current_directory(m, "..", error));
    // The root is stored as a single backslash, not as an empty string.
    EXPECT_EQ(m.dos_files.current_directory, "\\");
}

TEST(Drive, OnlyAnExistingDirectoryMounts) {
    ScratchTree tree;
    // An existing file, so that the second mount fails for not being a directory and not for being
    // missing.
    tree.file(tree.root() / "A.TXT", "a");
    vpc::Machine m;
    std::string error;
    EXPECT_FALSE(vpc::mount_drive(m, (tree.root() / "NOPE").string(), error));
    EXPECT_NE(error.find("NOPE"), std::string::npos);
    EXPECT_FALSE(vpc::mount_drive(m, (tree.root() / "A.TXT").string(), error));
    std::string host;
    // A.TXT does exist in the scratch root, so code 3 shows that neither failed mount left a drive
    // behind.
    EXPECT_EQ(vpc::resolve_dos_name(m, "A.TXT", host), 3);  // nothing mounted
}

}  // namespace
