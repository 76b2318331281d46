// The host path helpers: the lexical normal form the installed folders are
// named by, the parts of a name, and what a path names.
#include "host/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Normalising works on the text alone: none of these paths has to exist, and a ".." takes back the
// name before it even if that name were a link.
TEST(HostPaths, NamesAreJoinedAndNormalisedAsWritten) {
    struct Case {
        const char* path;
        const char* normal;
    };
    // In "a/../../b" the first ".." cancels "a"; the second has nothing left to cancel and stays,
    // since the path is relative. At the root it is dropped.
    const Case cases[] = {
        {"/usr/local/bin/../share/silbora/drive", "/usr/local/share/silbora/drive"},
        {"/a//b/./c/", "/a/b/c"},
        {"/../a", "/a"},  // nothing above the root
        {"a/../../b", "../b"},
        {"./", "."},
        {"", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::normal_path(c.path), c.normal) << c.path;
    }
    EXPECT_EQ(host::join_path("/a", "b"), "/a/b");
    EXPECT_EQ(host::join_path("/", "b"), "/b");
    EXPECT_EQ(host::join_path("", "b"), "b");
    EXPECT_EQ(host::file_name("/usr/share/hyphen/hyph_de_DE.dic"), "hyph_de_DE.dic");
    EXPECT_EQ(host::file_stem("/usr/share/hyphen/hyph_de_DE.dic"), "hyph_de_DE");
    // Only the last dot starts an extension, and a dot that opens the name starts none.
    EXPECT_EQ(host::file_stem("a.b.c"), "a.b");
    EXPECT_EQ(host::file_stem("/x/.hidden"), ".hidden");
}

TEST(HostPaths, WhatAPathNamesFollowsLinks) {
    const std::string folder = testing::TempDir() + "paths_test_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string file = host::join_path(folder, "file.dic");
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("ISO8859-1\n", out);
    std::fclose(out);
    const std::string link = host::join_path(folder, "link.dic");
    // The target is relative, so it resolves from the link's own folder.
    ASSERT_EQ(symlink("file.dic", link.c_str()), 0);

    EXPECT_TRUE(host::is_directory(folder));
    EXPECT_TRUE(host::is_regular_file(link));
    EXPECT_FALSE(host::is_regular_file(folder));
    EXPECT_FALSE(host::path_exists(folder + "/missing"));
    std::uintmax_t size = 0;
    EXPECT_TRUE(host::file_size(link, size));
    // Nine characters and the newline; the link itself would measure 8, the length of "file.dic".
    EXPECT_EQ(size, 10u);
    std::string real;
    ASSERT_TRUE(host::real_path(link, real));
    EXPECT_EQ(host::file_name(real), "file.dic");
    EXPECT_FALSE(host::real_path(folder + "/missing", real));
    std::vector<std::string> names;
    ASSERT_TRUE(host::directory_entries(folder, names));
    // The file and the link: "." and ".." are not counted.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(host::directory_entries(file, names));

    // The folder must be empty before rmdir can remove it.
    unlink(link.c_str());
    unlink(file.c_str());
    rmdir(folder.c_str());
}

}  // namespace
