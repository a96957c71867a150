// Chooses the backend of the text screen: the key script a test set up, or
// the terminal.
#include <cstdlib>

#include "platform/base/script.h"
#include "platform/text/text_backend.h"
#include "platform/text/text_backend_impl.h"
#include "platform/text/text_screen.h"

enum TextBackendKind { TEXT_NONE, TEXT_SCRIPTED, TEXT_TERMINAL };

static TextBackendKind g_text_backend = TEXT_NONE;

bool text_start(std::string* error) {
  if (scripted_chosen()) {
    g_text_backend = TEXT_SCRIPTED;
    return scripted_start();
  }
  if (!term_start(error)) return false;
  g_text_backend = TEXT_TERMINAL;
  return true;
}

Key text_read_key() {
  switch (g_text_backend) {
    case TEXT_SCRIPTED: return scripted_read_key();
    case TEXT_TERMINAL: return term_read_key();
    case TEXT_NONE: break;
  }
  // No screen was started: nothing can ever type a key.
  text_exit(PLATFORM_EXIT_SCRIPT_END);
}

bool text_key_waiting() {
  switch (g_text_backend) {
    case TEXT_SCRIPTED: return scripted_key_waiting();
    case TEXT_TERMINAL: return term_key_waiting();
    case TEXT_NONE: break;
  }
  return false;
}

void text_present() {
  switch (g_text_backend) {
    case TEXT_SCRIPTED: scripted_present(); break;
    case TEXT_TERMINAL: term_present(); break;
    case TEXT_NONE: break;
  }
}

void text_exit(int status) {
  switch (g_text_backend) {
    case TEXT_SCRIPTED: scripted_exit(status);
    case TEXT_TERMINAL:
      term_restore();
      break;
    case TEXT_NONE: break;
  }
  exit(status);
}
