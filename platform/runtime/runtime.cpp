// Run-time start, standard output, raw DOS files, the environment, the
// Ctrl-Break hook and exit. Freestanding; reaches DOS only through
// interrupt() and interrupt_segments().
//
// INT 21h: 3Dh open, 3Eh close, 3Fh read, 40h write, 4400h device
// information, 35h/25h get/set vector 23h, 4Ch terminate.
#include "format_engine.h"
#include "platform/core.h"
#include "platform/pc.h"
#include "runtime_state.h"

namespace platform {

namespace detail {

// Carries the program's output, file reads, environment lookups, break vector and exit to DOS, all
// working on one shared state record. runtime_start has to run first, because it sets up the heap
// and the buffers the rest rely on. Printed text passes through put_run or emit into the output
// buffer, and flush_buffer hands that to DOS: at the end of each print call for a device,
// otherwise when the buffer fills, on flush_output or at exit. File names and file data go through
// buffers in the data segment, where DOS can reach them by offset.
void heap_start(RuntimeState& s);

namespace {
RuntimeState runtime;
}

RuntimeState& state() { return runtime; }

}  // namespace detail

namespace {

namespace fn = dos_function;

constexpr uint16_t standard_output = 1;

Registers blank() { return Registers{}; }

// Asks DOS once and keeps the answer: -1 means not asked yet, 0 a file or pipe, 1 a character
// device. A failed query counts as 0, so output is then buffered.
bool output_is_device(detail::RuntimeState& s) {
    if (s.output_is_device < 0) {
        Registers r = blank();
        r.ax = function_ax(fn::ioctl, fn::ioctl_device_information);
        r.bx = standard_output;
        interrupt(dos_interrupt, r);
        s.output_is_device = (!r.carry() && (r.dx & device_information_is_device) != 0) ? 1 : 0;
    }
    return s.output_is_device == 1;
}

// The count returns to 0 whatever DOS made of the write, so the same text is not sent twice.
void flush_buffer(detail::RuntimeState& s) {
    if (s.output_used > 0 && s.output_buffer != nullptr) {
        detail::write_standard_output(s.output_offset, s.output_used);
    }
    s.output_used = 0;
}

// A line feed first sends a carriage return through this same function, so each of the two bytes
// gets its own check for a full buffer and the pair may be split between two writes. The flush
// comes before the store, so a buffer just filled stays unwritten until the next character or an
// explicit flush. Without a buffer the text is dropped.
void emit(detail::RuntimeState& s, char c) {
    if (s.output_buffer == nullptr) {
        return;
    }
    if (c == '\n') {
        emit(s, '\r');
    }
    if (s.output_used == detail::output_buffer_size) {
        flush_buffer(s);
    }
    s.output_buffer[s.output_used++] = c;
}

// What emit does for each character, the runs between line feeds and the
// buffer's end copied whole, the buffer's state held in locals meanwhile.
void put_run(detail::RuntimeState& s, const char* text, std::size_t length) {
    char* const buffer = s.output_buffer;
    if (buffer == nullptr) {
        return;
    }
    uint16_t used = s.output_used;
    for (std::size_t i = 0; i < length;) {
        if (text[i] == '\n' || used == detail::output_buffer_size) {
            // emit reads and changes the count in the state, so the local copy is written back
            // before the call and fetched again after it.
            s.output_used = used;
            emit(s, text[i++]);
            used = s.output_used;
            continue;
        }
        // At least 1 here, and the next character is no line feed, so the copy below moves one
        // character or more and the outer loop always advances.
        const std::size_t room = detail::output_buffer_size - used;
        const std::size_t most = length - i < room ? length - i : room;
        const char* const from = text + i;
        char* const to = buffer + used;
        std::size_t n = 0;
        while (n < most && from[n] != '\n') {
            to[n] = from[n];
            ++n;
        }
        used = static_cast<uint16_t>(used + n);
        i += n;
    }
    s.output_used = used;
}

// sink must stay the first member: put_to_output casts the sink it is given back to this record to
// find the state.
struct OutputSink {
    detail::FormatSink sink;
    detail::RuntimeState* s;
};

void put_to_output(detail::FormatSink& sink, const char* text, std::size_t length) {
    put_run(*reinterpret_cast<OutputSink&>(sink).s, text, length);
}

}  // namespace

// Takes an offset, not a pointer, because interrupt() runs the service with DS set to the
// program's data segment.
void detail::write_standard_output(uint16_t offset, uint16_t count) {
    Registers r = blank();
    r.ax = function_ax(fn::write, 0);
    r.bx = standard_output;
    r.cx = count;
    r.dx = offset;
    interrupt(dos_interrupt, r);
}

void runtime_start() {
    detail::RuntimeState& s = detail::state();
    s = detail::RuntimeState{};
    // Zero would mean "not a device", so the unasked state has to be set apart from the cleared
    // record.
    s.output_is_device = -1;
    // The arena must exist before the three allocations below. Each may fail and leave nullptr,
    // which the output and file functions test for.
    detail::heap_start(s);
    s.output_buffer = static_cast<char*>(heap_allocate(detail::output_buffer_size));
    if (s.output_buffer != nullptr) {
        s.output_offset = data_offset(s.output_buffer);
    }
    s.transfer_buffer = static_cast<char*>(heap_allocate(detail::transfer_buffer_size));
    s.name_buffer = static_cast<char*>(heap_allocate(detail::name_buffer_size));
}

void vprint(const char* fmt, va_list args) {
    detail::RuntimeState& s = detail::state();
    OutputSink sink{{put_to_output}, &s};
    detail::format_to(sink.sink, fmt, args);
    // Flushing after the whole text, not per run, lets a short message reach the device in one
    // write.
    if (output_is_device(s)) {
        flush_buffer(s);
    }
}

void print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vprint(fmt, args);
    va_end(args);
}

void put_text(const char* text) {
    if (text == nullptr) {
        text = "(null)";  // as the formatter shows it
    }
    detail::RuntimeState& s = detail::state();
    put_run(s, text, string_length(text));
    if (output_is_device(s)) {
        flush_buffer(s);
    }
}

void put_char(char c) {
    detail::RuntimeState& s = detail::state();
    // The shortcut needs the device answer already known and nothing waiting, or characters would
    // go out of order. A line feed takes the long way because it needs its carriage return.
    if (s.output_is_device == 1 && s.output_used == 0 && c != '\n' && s.output_buffer != nullptr) {
        // what emit and the flush do for it: the character alone, written at once
        s.output_buffer[0] = c;
        detail::write_standard_output(s.output_offset, 1);
        return;
    }
    emit(s, c);
    if (output_is_device(s)) {
        flush_buffer(s);
    }
}

void flush_output() { flush_buffer(detail::state()); }

int16_t file_open(const char* name, uint8_t mode) {
    detail::RuntimeState& s = detail::state();
    if (s.name_buffer == nullptr) {
        s.last_error = dos_error_insufficient_memory;
        return -1;
    }
    // A name that would not fit with its terminator is refused, since a cut name could open a
    // different file.
    if (string_length(name) >= detail::name_buffer_size) {
        s.last_error = dos_error_path_not_found;
        return -1;
    }
    copy_string(s.name_buffer, name, detail::name_buffer_size);
    Registers r = blank();
    r.ax = function_ax(fn::open, mode);
    r.dx = data_offset(s.name_buffer);
    interrupt(dos_interrupt, r);
    if (r.carry()) {
        s.last_error = r.ax;
        return -1;
    }
    return static_cast<int16_t>(r.ax);
}

// Reads in pieces through the transfer buffer, as the caller's buffer may lie outside the data
// segment. If that buffer held 512 bytes, a count of 1000 would be asked for as 512 and then 488.
int16_t file_read(int16_t handle, void* buffer, uint16_t count) {
    detail::RuntimeState& s = detail::state();
    if (s.transfer_buffer == nullptr) {
        s.last_error = dos_error_insufficient_memory;
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    uint16_t done = 0;
    while (done < count) {
        const uint16_t left = static_cast<uint16_t>(count - done);
        const uint16_t chunk = left < detail::transfer_buffer_size ? left : detail::transfer_buffer_size;
        Registers r = blank();
        r.ax = function_ax(fn::read, 0);
        r.bx = static_cast<uint16_t>(handle);
        r.cx = chunk;
        r.dx = data_offset(s.transfer_buffer);
        interrupt(dos_interrupt, r);
        if (r.carry()) {
            s.last_error = r.ax;
            // Bytes already copied are still reported when a later piece fails; the error code
            // stays in last_error.
            return done > 0 ? static_cast<int16_t>(done) : -1;
        }
        // The cap keeps the copy within the transfer buffer and the caller's count, whatever AX
        // holds.
        const uint16_t got = r.ax < chunk ? r.ax : chunk;
        copy_bytes(out + done, s.transfer_buffer, got);
        done = static_cast<uint16_t>(done + got);
        // A short piece is taken as the end of the data, so no further read is made.
        if (got < chunk) {
            break;
        }
    }
    return static_cast<int16_t>(done);
}

int16_t file_close(int16_t handle) {
    Registers r = blank();
    r.ax = function_ax(fn::close, 0);
    r.bx = static_cast<uint16_t>(handle);
    interrupt(dos_interrupt, r);
    if (r.carry()) {
        detail::state().last_error = r.ax;
        return -1;
    }
    return 0;
}

uint16_t last_error() { return detail::state().last_error; }

void set_last_error(uint16_t code) { detail::state().last_error = code; }

int16_t environment_entry(uint16_t index, char* buffer, uint16_t size) {
    // The environment's segment is read from the PSP, which is taken to start at offset 0 of the
    // data segment.
    const uint16_t segment = peek_word(data_segment(), psp_environment_segment);
    if (segment == 0) {
        return -1;
    }
    uint16_t at = 0;
    uint16_t entry = 0;
    // entries are terminated texts; an empty one ends the block
    while (peek_byte(segment, at) != 0) {
        uint16_t length = 0;
        while (peek_byte(segment, static_cast<uint16_t>(at + length)) != 0) {
            // Characters past the buffer are counted but not stored: with size 4, "A=BCD" leaves
            // "A=B" and returns 5.
            if (entry == index && size > 0 && length + 1u < size) {
                buffer[length] = static_cast<char>(peek_byte(segment, static_cast<uint16_t>(at + length)));
            }
            ++length;
            // Keeps the length within the signed result and ends the scan of a block that has no
            // terminator.
            if (length == 0x7FFF) {
                return -1;
            }
        }
        if (entry == index) {
            if (size > 0) {
                buffer[length + 1u < size ? length : size - 1] = '\0';
            }
            return static_cast<int16_t>(length);
        }
        at = static_cast<uint16_t>(at + length + 1);
        ++entry;
        if (at == 0) {
            return -1;  // no end within the segment
        }
    }
    return -1;
}

void install_break_routine(BreakRoutine routine) {
    detail::RuntimeState& s = detail::state();
    Registers r = blank();
    r.ax = function_ax(fn::get_vector, break_interrupt);
    interrupt_segments(dos_interrupt, r);
    // Saved before r is cleared for the second call.
    const FarAddress previous{r.bx, r.es};
    const FarAddress entry = break_entry(routine);
    r = blank();
    r.ax = function_ax(fn::set_vector, break_interrupt);
    r.ds = entry.segment;
    r.dx = entry.offset;
    r.es = data_segment();
    interrupt_segments(dos_interrupt, r);
    // On a repeated install the vector found is the one set by the earlier install, so the first
    // saved one is kept for remove_break_routine to put back.
    if (!s.break_installed) {
        s.previous_break_vector = previous;
        s.break_installed = true;
    }
}

void remove_break_routine() {
    detail::RuntimeState& s = detail::state();
    if (!s.break_installed) {
        return;
    }
    Registers r = blank();
    r.ax = function_ax(fn::set_vector, break_interrupt);
    r.ds = s.previous_break_vector.segment;
    r.dx = s.previous_break_vector.offset;
    r.es = data_segment();
    interrupt_segments(dos_interrupt, r);
    s.break_installed = false;
}

void exit_program(int16_t code) {
    flush_output();
    // The function may not return, so the request is repeated should the interrupt ever come back.
    for (;;) {
        Registers r = blank();
        // Just the low byte goes into AL: a code of -1 ends the program with 255.
        r.ax = function_ax(fn::terminate, static_cast<uint8_t>(static_cast<uint16_t>(code) & 0xFF));
        interrupt(dos_interrupt, r);
    }
}

}  // namespace platform
