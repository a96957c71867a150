// splitmix64: small, fast and good enough for fair coin tosses; every seed,
// 0 included, gives a full-period sequence.
#include "pathlab/lab_random.h"

#include <cmath>

#include "platform/base/clock.h"

static uint64_t g_random_state = 0;

void random_seed(uint64_t seed) { g_random_state = seed; }

uint64_t random_seed_from_clock() { return uint64_t(std::llround(clock_seconds_since_midnight() * 100.0)); }

int random_bit() {
  uint64_t z = (g_random_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return int(z >> 63);
}
