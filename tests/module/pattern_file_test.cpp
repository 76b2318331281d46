// The module stand-in trusts nothing its image names: the pattern file must
// be a regular file on drive C: or in the system's pattern folder, within
// the size cap and with the shape of a pattern file, or it is refused as a
// missing file is, with the reason kept and traced.
#include "components/module/pattern_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "components/module/module_standin.h"
#include "contracts/module.h"
#include "vpc/dos_names.h"

namespace {

namespace fs = std::filesystem;
namespace exchange = contracts::module;
using platform::FarAddress;
using platform::Registers;

// Offset of the pattern file's name in the load image. start_module puts a zero-terminated name
// here; with its terminator it has 248 bytes before it would run into the request at 0x0100.
constexpr uint16_t image_pattern_name = 8;
// Request, word, result and stack all lie in the module's own block, which plays the caller's
// segment too, so these ranges must stay apart.
constexpr uint16_t request_offset = 0x0100;
constexpr uint16_t word_at = 0x0120;
constexpr uint16_t result_at = 0x0140;
constexpr uint16_t stack_top = 0x1F00;
const fs::path small_patterns = fs::path(SILBORA_TEST_DATA) / "small.dic";

// Gives the bytes unchanged; a file that cannot be opened yields an empty string, not an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next step, such as the resize of BIG.DIC.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// drive/   PAT/SMALL.DIC  FIFO  BIG.DIC (sparse, over the cap)  RANDOM.DIC
//          PASSWD (a copy of /etc/passwd)  OUT.DIC -> outside/small.dic
// outside/ small.dic
struct Drive {
    Drive() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/silbora-patterns-XXXXXX";
        // Links on the way to the folder are resolved here, so host paths built from base are
        // already in their final form.
        base = fs::canonical(mkdtemp(name));
        root = base / "drive";
        fs::create_directories(root / "PAT");
        fs::create_directories(base / "outside");
        fs::copy_file(small_patterns, root / "PAT" / "SMALL.DIC");
        fs::copy_file(small_patterns, base / "outside" / "small.dic");
        // The link's target is a good pattern file, so only its place outside the drive can be the
        // reason to refuse it.
        fs::create_symlink(base / "outside" / "small.dic", root / "OUT.DIC");
        // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the
        // test.
        mkfifo((root / "FIFO").c_str(), 0600);
        write_file(root / "BIG.DIC", "");
        // One byte over the cap is the smallest size that must be refused. resize_file needs an
        // existing file, hence the empty write before it.
        fs::resize_file(root / "BIG.DIC", components::pattern_file_cap + 1);
        // A fixed seed gives the same noise on every run, so a failure can be repeated.
        std::mt19937 random(17);
        std::string noise(200000, '\0');
        for (char& c : noise) {
            c = static_cast<char>(random());
        }
        write_file(root / "RANDOM.DIC", noise);
        // The copy is a regular file on the drive, so its place is allowed and the refusal has to
        // come from its contents.
        write_file(root / "PASSWD", read_file("/etc/passwd"));
    }
    ~Drive() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do. It removes the link OUT.DIC itself and does not follow it.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;
    fs::path base;
    fs::path root;
};

// The module loaded from an image naming pattern_name, started, asked for
// one word, then restarted: whether it hyphenated, how function 3 says the
// patterns stand, and what it traced.
struct Outcome {
    bool hyphenated;
    uint16_t stands;
    // Empty when the patterns were accepted.
    std::string refusal;
    std::vector<std::string> trace;
};

Outcome start_module(const Drive& drive, const std::string& pattern_name) {
    vpc::Machine m;
    std::string error;
    EXPECT_TRUE(vpc::mount_drive(m, drive.root.string(), error)) << error;
    Outcome o{};
    m.trace = [&o](const std::string& line) { o.trace.push_back(line); };
    const auto module = components::install_hyphen_module(m);
    uint16_t largest = 0;
    const uint16_t segment = m.dos_memory.allocate(exchange::module_paragraphs, largest);
    const std::string image = read_file(SILBORA_DATA "/drive/QUILMAR/USDICT.DH1");
    m.memory.write_block(segment, 0, image.data(), image_pattern_name);
    m.memory.write_block(segment, image_pattern_name, pattern_name.c_str(), pattern_name.size() + 1);
    m.memory.write_block(segment, word_at, "hyphenation", 11);
    m.memory.write16(segment, request_offset, 11);
    m.memory.write16(segment, request_offset + exchange::request_word_offset, word_at);
    m.memory.write16(segment, request_offset + exchange::request_word_segment, segment);
    m.memory.write16(segment, request_offset + exchange::request_result_offset, result_at);
    m.memory.write16(segment, request_offset + exchange::request_result_segment, segment);
    const auto call = [&](uint16_t function) {
        Registers regs{};
        regs.cx = function;
        regs.es = segment;
        regs.bx = request_offset;
        regs.ss = segment;
        regs.sp = stack_top;
        m.far_call(FarAddress{0, segment}, regs);
        return regs.ax;
    };
    call(exchange::function_start);  // 0 in any case: no resident to read limits from
    o.hyphenated = call(exchange::function_hyphenate) == exchange::answer_done;
    o.stands = call(exchange::function_restart);
    o.refusal = components::patterns_problem(*module);
    return o;
}

TEST(PatternFile, OnlyCheckedFilesOnTheDriveOrInTheSystemFolderAreLoaded) {
    Drive drive;
    struct Case {
        std::string name;
        bool loads;
        const char* why;  // part of the refusal
        uint16_t stands;  // function 3's answer, as on DOS
    };
    constexpr uint16_t loaded = exchange::patterns_loaded;
    constexpr uint16_t missing = exchange::patterns_missing;
    constexpr uint16_t unreadable = exchange::patterns_unreadable;
    constexpr uint16_t damaged = exchange::patterns_damaged;
    const Case cases[] = {
        {"C:\\PAT\\SMALL.DIC", true, "", loaded},
        {"pat/small.dic", true, "", loaded},
        {(drive.root / "PAT" / "SMALL.DIC").string(), true, "", loaded},
        {"/usr/share/hyphen/hyph_en_US.dic", true, "", loaded},
        {"/usr/share/hyphen/hyph_en.dic", true, "", loaded},  // a link inside the folder
        {"C:\\NONE.DIC", false, "no such file", missing},
        {"C:\\OUT.DIC", false, "no such file", missing},  // a link out of the drive
        {(drive.root / "OUT.DIC").string(), false, "no such file", missing},
        {"/usr/share/hyphen/../../../etc/passwd", false, "no such file", missing},
        {(drive.base / "outside" / "small.dic").string(), false, "neither", missing},
        {"/etc/passwd", false, "neither", missing},
        {"/usr/share/hyphenhyph_en_US.dic", false, "neither", missing},  // only starts with the folder's name
        {"/dev/urandom", false, "neither", missing},
        {"/dev/zero", false, "neither", missing},
        {"C:\\FIFO", false, "regular file", unreadable},  // opened without waiting
        {"C:\\PAT", false, "regular file", unreadable},
        {"C:\\BIG.DIC", false, "16 MiB", damaged},
        {"C:\\RANDOM.DIC", false, "", damaged},
        {"C:\\PASSWD", false, "encoding", damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = start_module(drive, c.name);
        EXPECT_EQ(o.hyphenated, c.loads);
        EXPECT_EQ(o.stands, c.stands);
        if (c.loads) {
            EXPECT_EQ(o.refusal, "");
        } else {
            EXPECT_NE(o.refusal.find(c.name), std::string::npos) << o.refusal;
            EXPECT_NE(o.refusal.find(c.why), std::string::npos) << o.refusal;
            ASSERT_FALSE(o.trace.empty());
            EXPECT_EQ(o.trace.front(), "module patterns refused: " + o.refusal);
        }
    }
}

// A file the user chose may lie anywhere, but is checked as much.
TEST(PatternFile, AChosenFileIsCheckedToo) {
    Drive drive;
    // A null second member marks a file that must be accepted. outside/small.dic, refused as
    // "neither" when an image names it, passes here, and /etc/passwd now fails on its contents
    // instead of its place.
    const std::pair<fs::path, const char*> cases[] = {
        {drive.base / "outside" / "small.dic", nullptr},
        {drive.root / "FIFO", "regular file"},  // opened without waiting
        {drive.root / "BIG.DIC", "16 MiB"},
        {"/etc/passwd", "encoding"},
        {drive.root / "NONE.DIC", "no such file"},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path);
        std::string bytes;
        std::string why;
        EXPECT_EQ(components::read_chosen_pattern_file(path.string(), bytes, why), says == nullptr);
        if (says != nullptr) {
            EXPECT_NE(why.find(says), std::string::npos) << why;
        }
    }
}

TEST(PatternFile, ShapeOfEverySystemDictionaryAndOfBadOnes) {
    std::string why;
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(components::system_pattern_folder)) {
        if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() == ".dic") {
            EXPECT_TRUE(components::check_pattern_shape(read_file(entry.path()), why))
                << entry.path() << ": " << why;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(
        components::check_pattern_shape("ISO8859-1\r\n\xe4"
                                        "1b\r\n",
                                        why))
        << why;
    // non-standard patterns within their letters, and slashes in comments
    EXPECT_TRUE(
        components::check_pattern_shape("UTF-8\n% a/b\ns1sz/sz=sz,1,3\nl\xc2\xb7"
                                        "9l/=,2,1\n.mas5sz\xc3\xa1z8s3zok1ni/sz=3,1,1,14\na1bc./abc=d,1,2\n",
                                        why))
        << why;
    // a TEXT as long as the letters from START where no part is cut: in the last level
    EXPECT_TRUE(components::check_pattern_shape("UTF-8\n1a\nNEXTLEVEL\nf1f/ff=f,1,2\n", why)) << why;
    // a comment of any length, as libhyphen skips it whole
    EXPECT_TRUE(components::check_pattern_shape("UTF-8\n%" + std::string(200, 'c') + "\n1a\n", why)) << why;
    // NOHYPHEN lists that give no empty string: a first comma is a
    // character, a carriage return stays on the last string
    for (const char* good :
         {"UTF-8\nNOHYPHEN ,a\n1a\n", "UTF-8\nNOHYPHEN ,\n1a\n", "UTF-8\nNOHYPHEN a,\r\n1a\n",
          "UTF-8\n1a\nNOHYPHEN ab", "UTF-8\nNOHYPHEN -,'\n1a\n"}) {
        EXPECT_TRUE(components::check_pattern_shape(good, why)) << good << ": " << why;
    }
    // one NOHYPHEN line in each level, where libhyphen reads them: a
    // NOHYPHEN within a comment's first 99 bytes, or past a second
    // NEXTLEVEL, is not read
    const std::string one_a_level[] = {
        "UTF-8\nNOHYPHEN a\nNEXTLEVEL\nNOHYPHEN b\n1a\n",
        "UTF-8\nNOHYPHEN a\n%" + std::string(97, 'c') + "NOHYPHEN b\n1a\n",
        "UTF-8\nNOHYPHEN a\n1a\nNEXTLEVEL\nNEXTLEVEL\nNOHYPHEN b\nNOHYPHEN c\n"};
    for (const std::string& good : one_a_level) {
        EXPECT_TRUE(components::check_pattern_shape(good, why)) << good << ": " << why;
    }

    const std::pair<std::string, const char*> bad[] = {
        {"", "no patterns"},
        {"UTF-8\n% only a comment\n", "no patterns"},
        {"UTF-8 with blanks\n1a\n", "encoding"},
        {std::string(20, 'U') + "\n1a\n", "encoding"},
        {std::string("UTF-8\na1\0b\n", 11), "control"},
        {"UTF-8\na1\x1b\n", "control"},
        {"UTF-8\n" + std::string(99, 'a') + "1\n", "longer"},
        {"UTF-8\n1a\n" + std::string(99, 'a') + "\x1b", "line 3 is longer"},  // the length is named first
        {"UTF-8\n1a\r\nb\x1b\n", "line 3 holds a control"},
        {"UTF-8\n\xe4"
         "1b\n",
         "UTF-8"},
        {"UTF-8\n\xc0\xae"
         "1b\n",
         "UTF-8"},  // an overlong form
        {"UTF-8\n\xe2\x82"
         "1\n",
         "UTF-8"},
        // replacements libhyphen would take beyond the word it hyphenates
        {"UTF-8\n1a\na1b/x=y,3,1\n", "line 3 holds a non-standard pattern"},
        {"UTF-8\nab.1/x=y,1,2\n", "non-standard"},
        {"UTF-8\n.1ab/x=y,1,1\n", "non-standard"},
        {"UTF-8\na1b/x=y\n", "non-standard"},
        {"UTF-8\na1b/x=y,1\n", "non-standard"},
        {"UTF-8\na1b/x=y,0,1\n", "non-standard"},
        {"UTF-8\n\xc3\xa4"
         "1b/x=y,2,2\n",
         "non-standard"},  // two letters, one of two bytes
        // a TEXT whose = falls past the pattern's letters from START: cut at
        // such a point in a word of parts, libhyphen writes past the word
        {"UTF-8\na1b/abc=d,1,2\nNEXTLEVEL\n1c\n", "line 2 holds a non-standard pattern"},
        {"UTF-8\nxa1b./abc=,2,2\n", "non-standard"},
        {"UTF-8\na1b/ab\xc3\xa4=,1,2\n", "non-standard"},  // bytes, not characters
        // one as long as them before a NEXTLEVEL: the part cut there is no
        // shorter, and is cut again without end
        {"UTF-8\nf1f/ff=f,1,2\nNEXTLEVEL\nh1y\n", "line 2 holds a non-standard pattern"},
        {"UTF-8\r\ns1e/se=,1,1\r\nNEXTLEVEL\r\n", "line 2 holds a non-standard pattern"},
        // NOHYPHEN lines libhyphen would take an empty string from
        {"UTF-8\nNOHYPHEN\n1a\n", "line 2 lists an empty NOHYPHEN"},
        {"UTF-8\nNOHYPHEN \t \n1a\n", "empty NOHYPHEN"},
        {"UTF-8\n1a\nNOHYPHEN a,\n", "line 3 lists an empty NOHYPHEN"},
        {"UTF-8\n1a\nNOHYPHEN a,,b\n", "empty NOHYPHEN"},
        {"UTF-8\n1a\nNEXTLEVEL\nNOHYPHENx,\n", "line 4 lists an empty NOHYPHEN"},
        {"UTF-8\n1a\nNOHYPHEN a", "empty NOHYPHEN"},  // a last line loses its last byte
        {"UTF-8\n1a\nNOHYPHEN", "empty NOHYPHEN"},
        // a second NOHYPHEN line in one level: libhyphen loses the first's
        // strings (and counts its commas against the second's); a comment
        // past 99 bytes is read on as lines of its own
        {"UTF-8\nNOHYPHEN a,b\n1a\nNOHYPHEN c\n", "line 4 is a second NOHYPHEN line"},
        {"UTF-8\nNOHYPHEN a\nNEXTLEVEL\nNOHYPHEN b\n1a\nNOHYPHEN c\n", "line 6 is a second NOHYPHEN"},
        {"UTF-8\nNOHYPHEN a\n%" + std::string(98, 'c') + "NOHYPHEN b\n1a\n", "line 3 is a second NOHYPHEN"},
    };
    for (const auto& [bytes, says] : bad) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(components::check_pattern_shape(bytes, why));
        EXPECT_NE(why.find(says), std::string::npos) << why;
    }
}

}  // namespace
