// Events for the window backend's loop, for programs that must not include
// SDL themselves (the benchmarks).
#pragma once

// Queues an Esc key press, as if typed; safe from any thread.
void gfx_test_push_escape();
