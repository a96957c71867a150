// The terminal backend (ncursesw). Being written: until it lands the
// terminal cannot be used and text_start says so.
#include "platform/text/text_backend_impl.h"

bool term_start(std::string* error) {
  if (error) *error = "the terminal screen is not available in this build yet";
  return false;
}
Key term_read_key() { return Key{27, 0}; }
bool term_key_waiting() { return false; }
void term_present() {}
void term_restore() {}
