// The resident dictionary link: the scan of conventional memory for the
// resident's marker, the far-call gate with its register contract, the four
// function wrappers and the building of word_characters.
//
// Memory is read in place with peek_byte/peek_word, paragraph by paragraph
// from 0040h to 9000h. The gate is a far call with AH = function code,
// AL = 0, BX = block, SI = DI = buffer, DS = the program's data segment; the
// resident reports failure with the carry flag.
#include "platform/platform.h"
#include "resident/resident.h"

namespace silbora {

namespace {

namespace layout = contracts::resident;

constexpr uint16_t no_segment = layout::no_entry_segment;

constexpr uint16_t paragraph_bytes = 16;
// Where in its paragraph the reference copy starts: anywhere but at the
// signature's own offset, so the scan never takes the copy for a marker.
constexpr uint16_t reference_position = 8;
static_assert(reference_position != layout::marker_signature);

// The signature stays in its two pieces until the reference copy joins
// them, so no image of the program ever holds it as one run of bytes.
constexpr const char* signature_head = layout::signature_head;
constexpr const char* signature_tail = layout::signature_tail;
constexpr std::size_t signature_room = 32;
// room for the copy wherever in a paragraph the allocation starts
constexpr std::size_t reference_allocation = signature_room + paragraph_bytes;

constexpr uint8_t code_mask = 0xFF;

constexpr int16_t result_ok = 0;
constexpr int16_t result_failed = -1;

// The reference copy of the signature: a terminated text in the data
// segment, placed at reference_position within its paragraph.
struct ReferenceCopy {
    uint8_t* storage;
    char* text;
};

ReferenceCopy make_reference_copy() {
    ReferenceCopy copy{static_cast<uint8_t*>(platform::heap_allocate_zeroed(reference_allocation)), nullptr};
    if (copy.storage == nullptr) {
        return copy;
    }
    const uint16_t start = platform::data_offset(copy.storage);
    const auto skip = static_cast<uint16_t>((reference_position - start % paragraph_bytes + paragraph_bytes) %
                                            paragraph_bytes);
    copy.text = reinterpret_cast<char*>(copy.storage + skip);
    const std::size_t head = platform::copy_string(copy.text, signature_head, signature_room);
    platform::copy_string(copy.text + head, signature_tail, signature_room - head);
    return copy;
}

void discard_reference_copy(ReferenceCopy& copy) {
    if (copy.storage != nullptr) {
        // wiped first: a released block keeps its bytes
        platform::fill_bytes(copy.storage, 0, reference_allocation);
        platform::heap_release(copy.storage);
    }
    copy = ReferenceCopy{nullptr, nullptr};
}

// The n bytes at segment:0003 against the reference, up to the first that
// differs.
bool marker_at(uint16_t segment, const char* reference, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t byte =
            platform::peek_byte(segment, static_cast<uint16_t>(layout::marker_signature + i));
        if (byte != static_cast<uint8_t>(reference[i])) {
            return false;
        }
    }
    return true;
}

// The lowest paragraph of the range whose bytes 3 on hold the signature, or
// no_segment.
uint16_t scan_for_resident(const char* reference) {
    const std::size_t n = platform::string_length(reference);
    for (uint16_t segment = layout::first_scanned_segment; segment <= layout::last_scanned_segment;
         ++segment) {
        if (marker_at(segment, reference, n)) {
            return segment;
        }
    }
    return no_segment;
}

}  // namespace

int16_t find_resident(ResidentBlock& block) {
    ReferenceCopy reference = make_reference_copy();
    if (reference.text == nullptr) {
        // no room for the copy to compare with: nothing can be found
        return result_failed;
    }
    const uint16_t segment = scan_for_resident(reference.text);
    discard_reference_copy(reference);
    if (segment == no_segment) {
        return result_failed;
    }
    const uint16_t entry_segment = platform::peek_word(segment, layout::marker_entry_segment);
    if (entry_segment == no_segment) {
        return result_failed;
    }
    block.entry_offset = platform::peek_word(segment, layout::marker_entry_offset);
    block.entry_segment = entry_segment;
    return result_ok;
}

int16_t resident_call(int16_t code, ResidentBlock& block, void* buffer) {
    // the caller's registers are the platform's to keep: only the image
    // below goes to the resident, and only its carry flag comes back
    platform::Registers regs{};
    regs.ax = static_cast<uint16_t>((static_cast<uint16_t>(code) & code_mask) << layout::function_shift);
    regs.bx = platform::data_offset(&block);
    regs.si = platform::data_offset(buffer);
    regs.di = regs.si;
    regs.ds = platform::data_segment();
    regs.es = regs.ds;
    platform::far_call(platform::FarAddress{block.entry_offset, block.entry_segment}, regs);
    return regs.carry() ? result_failed : result_ok;
}

void read_resident_parameters(ResidentBlock& block) {
    const uint16_t entry_offset = block.entry_offset;
    const uint16_t entry_segment = block.entry_segment;
    resident_call(layout::function_read_parameters, block, &block);
    block.entry_offset = entry_offset;
    block.entry_segment = entry_segment;
}

int16_t write_resident_parameters(ResidentBlock& block) {
    return resident_call(layout::function_write_parameters, block, &block);
}

int16_t read_character_table(ResidentBlock& block, CharacterTable& table) {
    return resident_call(layout::function_read_table, block, &table);
}

int16_t resident_code_3(ResidentBlock& block, void* buffer) {
    return resident_call(layout::function_code_3, block, buffer);
}

void build_word_characters(const CharacterTable& table, char* text) {
    std::size_t length = 0;
    for (std::size_t code = 0; code < sizeof table.entries; ++code) {
        if (table.entries[code] != not_a_word_character) {
            text[length++] = static_cast<char>(code);
        }
    }
    text[length] = '\0';
}

}  // namespace silbora
