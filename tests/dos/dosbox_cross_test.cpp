// The same keys and settings on both machines: a DOSBox run of the DOS
// package and the launcher's headless run show the same screen, and the
// DOS one is the case's expected screen (data/cross/NAME.screen), so that
// a fault in the code both machines run shows too. To add a case: run it
// once, read its screen under build/dev/tests/actual/, then the
// update-fixtures target.
#include <gtest/gtest.h>

#include "support/dosbox_rig_support.h"
#include "support/fixture_support.h"

namespace {

using namespace dosbox_rig;

struct CrossCase {
    const char* name;
    std::string keys;
    std::vector<std::string> resident;  // FIELD=VALUE, description last
    bool module = true;
    std::string exceptions = {};  // QUILMAR\USDICT.EXC on both drives when not empty
};

// gtest prints a case by its name
void PrintTo(const CrossCase& c, std::ostream* os) {  // NOLINT(readability-identifier-naming)
    *os << c.name;
}

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

const std::string key_home = extended(71);
const std::string key_left = extended(75);
const std::string key_right = extended(77);
const std::string key_end = extended(79);
const std::string key_insert = extended(82);
const std::string key_delete = extended(83);
const std::string key_ctrl_left = extended(115);
constexpr char key_backspace = 8;

// The launcher's headless run of the same keys and settings.
std::string host_screen(const Scratch& scratch, const CrossCase& c) {
    const fs::path keys = scratch.dir / "host.keys";
    const fs::path screen = scratch.dir / "host.screen";
    write_file(keys, c.keys);
    std::string command = quoted(SILBORA_BINARY);
    for (const std::string& setting : c.resident) {
        command.append(" --resident ").append(quoted(setting));
    }
    if (!c.module || !c.exceptions.empty()) {
        // the same drive as the DOS one, but for the module
        const fs::path drive = scratch.dir / "host-drive";
        fs::create_directories(drive / "QUILMAR");
        fs::copy_file(package / "SILBORA.MSG", drive / "SILBORA.MSG");
        if (c.module) {
            fs::copy_file(fs::path(SILBORA_DATA) / "drive" / "QUILMAR" / "USDICT.DH1",
                          drive / "QUILMAR" / "USDICT.DH1");
        }
        if (!c.exceptions.empty()) {
            write_file(drive / "QUILMAR" / "USDICT.EXC", c.exceptions);
        }
        command.append(" --drive ").append(quoted(drive.string()));
    }
    command.append(" --keys ").append(quoted(keys.string()));
    command.append(" --screen ").append(quoted(screen.string())).append(" </dev/null >/dev/null 2>&1");
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw)) << command;
    return read_file(screen);
}

struct BothMachines : ::testing::TestWithParam<CrossCase> {};

TEST_P(BothMachines, ShowTheSameScreen) {
    SKIP_WITHOUT_DOSBOX();
    const CrossCase& c = GetParam();
    Scratch scratch;
    DosRun run;
    run.keys = c.keys;
    run.module = c.module;
    run.exceptions = c.exceptions;
    for (const std::string& setting : c.resident) {
        run.resident_settings += setting + " ";
    }
    const Result dos = run_in_dosbox(scratch, run);
    const std::string host = host_screen(scratch, c);
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(dos.screen, host);
    fixture::expect_matches(fs::path(SILBORA_TEST_DATA) / "cross" / (std::string(c.name) + ".screen"),
                            dos.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothMachines,
    ::testing::Values(
        // typing over, inserting, deleting and moving through the word
        CrossCase{"editing",
                  "hyphenatoinx" + std::string(1, key_backspace) + key_left + key_left + key_left + "io" +
                      key_enter + "xample" + key_home + "e" + key_end + key_insert + "s" + key_enter +
                      "abcdefgh" + key_ctrl_left + key_delete + key_delete + key_right + key_enter +
                      key_escape,
                  {}},
        // code page 437 letters go to the module as they are
        CrossCase{"accented",
                  enter("caf\x82s") + enter("na\x8Bvet\x82") + enter("\x8Engstr\x94m") + key_escape,
                  {}},
        // a set without capitals and with the apostrophe; switches and a
        // description of one's own
        CrossCase{"characters",
                  enter("Computer") + enter("abbott's") + enter("o'connell") + key_escape,
                  {"characters=a-z'", "option_1=1", "option_2=-1", "description=Our own dictionary"}},
        // the default set: the apostrophe and the hyphen inside a word (each
        // part hyphenated on its own) and the sharp s; the screen shows the
        // last word
        CrossCase{"default_characters",
                  enter("Stra\xE1"
                        "enbahn") +
                      enter("mother-in-law's") + key_escape,
                  {}},
        // the longest word the editor takes, and a limit that refuses all
        CrossCase{"longest",
                  enter(std::string(49, 'x')) + enter("hyphenationhyphenationhyphenationhyphenationhyphe") +
                      key_escape,
                  {}},
        CrossCase{"refuses_all", enter("hyphenation") + key_escape, {"min_word_length=-1"}},
        CrossCase{"high_limits",
                  enter("hyphenation") + enter("representation") + key_escape,
                  {"min_before_hyphen=4", "min_after_hyphen=5"}},
        // no module: the error line, the resident's limits back, exit 1
        CrossCase{"missing_module", enter("word") + key_escape, {}, false},
        // the user's exceptions beside the module, whatever the case typed,
        // for a word and for a part of one
        CrossCase{"exceptions",
                  enter("project") + enter("well-known") + enter("TABLE") + key_escape,
                  {"characters=A-Za-z\\-"},
                  true,
                  "# my words\r\npro-ject\r\nTa-ble  # a comment\r\nkno-wn\r\n\x1A"}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

}  // namespace
