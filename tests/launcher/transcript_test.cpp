// The interactive session's transcript, with the program on a virtual PC
// and a stand-in for the terminal that hands over keys in bursts as a
// user's typing and pasting would.
#include "launcher/batch/transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/module/module_standin.h"
#include "components/resident/resident_standin.h"
#include "driver/driver.h"
#include "launcher/shared/key_chain.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace {

// The terminal's stand-in: each burst is one wait's keys.
class Bursts final : public launcher::KeySource {
public:
    explicit Bursts(const std::vector<std::string>& bursts) : bursts_(bursts) {}
    bool wait_for_key(vpc::Machine& machine) override {
        if (next_ == bursts_.size()) {
            return false;
        }
        const std::string& burst = bursts_[next_++];
        machine.keyboard.queue.insert(machine.keyboard.queue.end(), burst.begin(), burst.end());
        return true;
    }

private:
    const std::vector<std::string>& bursts_;
    std::size_t next_ = 0;
};

// Runs the program with keys arriving in bursts; the transcript's lines.
std::vector<std::string> transcript_of(const std::vector<std::string>& bursts,
                                       const char* characters = "A-Za-z") {
    vpc::Machine m;
    components::install_hyphen_module(m);
    std::string error;
    EXPECT_TRUE(vpc::mount_drive(m, std::string(SILBORA_DATA) + "/drive", error)) << error;
    // letters only by default, so that no extended key is a word character
    components::ResidentSettings letters;
    letters.characters = characters;
    letters.characters_given = true;
    EXPECT_NE(components::start_resident(m, letters, error), nullptr) << error;
    EXPECT_TRUE(vpc::load_program(m, {}));
    Bursts typed(bursts);
    launcher::Transcript transcript;
    launcher::connect_keys(m, typed, &transcript);
    EXPECT_EQ(vpc::run_program(m, silbora::program_main).exit_code, 0);
    return transcript.lines();
}

TEST(Transcript, HoldsEveryConfirmedWordAsTheScreenShowedIt) {
    // a paste of several words at once, edits, an extended key whose scan
    // code is Enter's code, an empty Enter and a word left unconfirmed at Esc
    const std::vector<std::string> bursts = {
        "hyph",         "enation\racademic\rab\rx\b", std::string("compx\bute\0\x0D", 11) + "r\r", "\r",
        "computer\x1b",
    };
    const std::vector<std::string> expected = {
        "hyphenation\thy-phen-ation", "academic\ta~ca-dem~ic",    "ab\tThe word is too short.",
        "computer\tcom-put~er",       "\tThe word is too short.",
    };
    EXPECT_EQ(transcript_of(bursts), expected);
}

TEST(Transcript, ShowsTheCodePagesLettersInUtf8) {
    // code page 437: 81h u with diaeresis, 84h a with diaeresis, E1h sharp s
    const std::vector<std::string> lines = transcript_of({"\x81"
                                                          "ber\x84"
                                                          "u\xE1"
                                                          "er\r\x1b"},
                                                         "A-Za-z\x80-\xA5\xE1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "\u00fcber\u00e4u\u00dfer");
    EXPECT_NE(lines[0].find("\t\u00fc"), std::string::npos) << lines[0];
}

TEST(Transcript, IsEmptyWhenNoWordWasConfirmed) { EXPECT_TRUE(transcript_of({"abc\b\b\x1b"}).empty()); }

}  // namespace
