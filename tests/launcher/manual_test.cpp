// The manual page: installed where man finds it, rendered by man itself,
// and saying what --help says: the same options, the same keys the
// terminal front end takes, the same exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "launcher/options.h"
#include "support/launcher_support.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::quoted;
using launcher_test::run_shell;

using Names = std::set<std::string>;

// The text between a line that starts with heading and the next line that
// starts at the left margin.
std::string section(const std::string& text, const std::string& heading) {
    std::istringstream in(text);
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(heading, 0) == 0) {
            inside = true;
            continue;
        }
        if (inside && !line.empty() && line[0] != ' ') {
            break;
        }
        if (inside) {
            out += line + '\n';
        }
    }
    return out;
}

// What group 1 of pattern matches, wherever it matches in text.
Names matches(const std::string& text, const std::string& pattern) {
    Names found;
    const std::regex expression(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

// Every name at the start of an entry ("  -h, --help   text") of a list
// indented by indent spaces.
Names options(const std::string& list, std::size_t indent) {
    Names names;
    std::istringstream in(list);
    const std::regex entry("^ {" + std::to_string(indent) + "}(-[^ ,]*(, -[^ ,]*)*)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) {
            const Names these = matches(m[1].str(), "(-[^ ,]*)");
            names.insert(these.begin(), these.end());
        }
    }
    return names;
}

TEST(Manual, InstalledAndInStepWithHelp) {
    if (run_shell("command -v man").status != 0) {
        GTEST_SKIP() << "man is not installed";
    }
    launcher_test::ScratchDirectory prefix;
    const std::string build_tree = fs::path(SILBORA_BINARY).parent_path().string();
    const auto installed =
        run_shell("cmake --install " + quoted(build_tree) + " --prefix " + quoted(prefix.path.string()));
    ASSERT_EQ(installed.status, 0) << installed.err;
    const fs::path page = prefix.path / "share" / "man" / "man1" / "silbora.1";
    ASSERT_TRUE(fs::exists(page));
    // man renders it without a complaint (troff warnings go to standard error)
    const auto shown = run_shell("MANWIDTH=100 man --warnings -l " + quoted(page.string()) + " | col -bx");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    const std::string manual = shown.out;
    const std::string help = launcher::help_text();

    const Names in_help = options(section(help, "Options:"), 2);
    EXPECT_GT(in_help.size(), 15u);
    EXPECT_EQ(options(section(manual, "OPTIONS"), 7), in_help);

    // the front end's own keys
    const Names help_keys = matches(section(help, "Keys the terminal front end"), "(Ctrl-[A-Z])   ");
    EXPECT_EQ(help_keys, (Names{"Ctrl-L", "Ctrl-Z"}));
    EXPECT_EQ(matches(section(manual, "KEYS"), "\\n {7}(Ctrl-[A-Z]) "), help_keys);

    // the exit statuses: "N  text" entries, and the numbers of the help's paragraph
    const Names manual_statuses = matches(section(manual, "EXIT STATUS"), "\\n {7}([0-9]+) ");
    const std::string help_statuses = help.substr(help.find("Exit status:"));
    const Names listed = matches(help_statuses,
                                 "[ (]([0-9]+) (?:after|when|without|bad|keys|a file|--web|machine|the "
                                 "terminal|an output)");
    EXPECT_EQ(manual_statuses, listed);
    EXPECT_EQ(manual_statuses.count("71"), 1u);
}

}  // namespace
