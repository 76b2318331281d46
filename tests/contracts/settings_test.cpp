// The resident settings grammar against its table of cases (the same
// table SETCHECK.COM runs in DOSBox), and the stand-in's messages for what
// the grammar refuses.
#include <gtest/gtest.h>

#include <string>

#include "components/resident/resident_standin.h"
#include "support/settings_cases_support.h"

namespace {

TEST(SettingsGrammar, ReadsEveryCaseOfTheTable) {
    // EXPECT lets the loop go on after a failure, so one run names each failing case by its index
    // and input.
    for (std::size_t i = 0; i < settings_cases::case_count; ++i) {
        const settings_cases::Case& c = settings_cases::cases[i];
        EXPECT_TRUE(settings_cases::passes(c)) << "case " << i << ": \"" << c.input << "\"";
    }
}

TEST(SettingsGrammar, StandinSaysWhereAValueGoesWrong) {
    struct Refusal {
        const char* field;
        const char* value;
        const char* error;
    };
    // Each message is compared whole, so rewording one, or adding a field to the list that ends
    // the last, means changing this table. Positions count from 1: in ab\x4 the backslash is the
    // third character, and one hex digit is too few for \xHH. The range z-a is reported by the
    // codes of its ends, 122 and 97.
    const Refusal refusals[] = {
        {"status", "0x", "resident status: \"0x\" is not a 16-bit number"},
        {"segment", "-1", "resident segment: \"-1\" is not a paragraph of DOS memory (0100h to 9FFFh)"},
        {"characters", "ab\\x4",
         "resident characters: bad escape at position 3 of the characters (use \\xHH, \\\\ or \\-)"},
        {"characters", "z-a", "resident characters: the range 122-97 of the characters runs backwards"},
        {"characters", "\\x00", "resident characters: code 0 cannot be a word character"},
        {"patterns", "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP",
         "resident patterns: a DOS path of at most 64 characters"},
        {"colour", "red",
         "resident: unknown field \"colour\" (min_word_length, min_before_hyphen, min_after_hyphen, status, "
         "option_1, option_2, description, characters, segment, patterns)"},
    };
    for (const Refusal& r : refusals) {
        // Settings and message start afresh for each case, so no refusal can pass on text left by
        // the one before.
        components::ResidentSettings settings;
        std::string error;
        EXPECT_FALSE(components::apply_resident_setting(settings, r.field, r.value, error)) << r.field;
        EXPECT_EQ(error, r.error);
    }
}

}  // namespace
