// Keys as a test shows them: "(scan,ch)" in hex for each, so a failed check
// names the keys that differ.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/keys.h"

inline std::string gfx_keys_show(const std::vector<Key>& keys) {
  std::string s;
  char buf[32];
  for (Key k : keys) {
    std::snprintf(buf, sizeof buf, "(%02X,%02X)", k.scan, k.ch);
    s += buf;
  }
  return s;
}
