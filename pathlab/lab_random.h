// The lab's random generator: seeded once from the clock, asked only for a
// fair choice between 0 and 1.
#pragma once
#include <cstdint>

void random_seed(uint64_t seed);
// The seed the clock gives now: hundredths of a second since midnight.
uint64_t random_seed_from_clock();
int random_bit();
