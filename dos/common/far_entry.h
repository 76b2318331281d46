// The far entry of a real-mode component (the resident dictionary, the
// hyphenation module): far_entry keeps the caller's registers and stack,
// switches to the component's own stack in its own segment
// (CS = DS = ES = SS), calls the component's far_entry_serve and returns
// with a far return: every register as the caller had it, but AX, which
// is far_entry_answer_ax, and the carry flag, set when
// far_entry_answer_carry is non-zero.
//
// The component supplies far_entry_serve, and its link map the symbol
// far_entry_stack_top and a place for the section .far_entry.
#pragma once

#include <cstdint>

extern "C" {

// The entry itself (in section .far_entry).
void far_entry();

// The caller's registers as the entry found them.
extern uint16_t far_entry_ax, far_entry_bx, far_entry_cx, far_entry_dx, far_entry_si, far_entry_di,
    far_entry_ds, far_entry_es;

// What the caller gets back: AX (the caller's own until changed) and the
// carry flag (clear until changed).
extern uint16_t far_entry_answer_ax;
extern uint8_t far_entry_answer_carry;

// The component's work, on its own stack.
void far_entry_serve();
}
