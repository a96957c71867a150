// Fault sweeps: file operation N made to fail (or to end the process, as a
// power cut would) for N = 1, 2, ... until the fault is no longer reached,
// that is, until the operation under test runs to its end in fewer than N
// file operations. So a sweep covers every step however many the operation
// takes, now or after a change.
//
//   for (int op = 1;; ++op) {
//     ASSERT_LT(op, FAULT_SWEEP_MAX);
//     dos_fault_reset();
//     dos_fault_at(op, ENOSPC);
//     int err = password_write("new");
//     bool reached = fault_reached(op);
//     ... check what op's failure left ...
//     if (!reached) break;  // the whole operation ran: the sweep is done
//   }
#pragma once
#include "platform/base/dosfile.h"

enum {
  FAULT_SWEEP_MAX = 1000,        // a sweep longer than this never ends: a fault of its own
  FAULT_NOT_REACHED_EXIT = 87,   // a child's exit status when its fault was not reached
};

// Whether the fault set at operation op was reached since dos_fault_reset().
inline bool fault_reached(int op) { return dos_op_count() >= op; }
