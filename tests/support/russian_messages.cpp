/*
 * Switches the process to Russian messages for an object's lifetime, saving two environment
 * variables first and putting them back at the end.
 */
#include "tests/support/russian_messages.h"

#include <cstdlib>

#include "platform/base/messages.h"

const char* build_locale_folder() { return BUILD_LOCALE_DIR; }

static bool save(const char* name, std::string* value) {
  const char* v = std::getenv(name);
  // Copied, since a later setenv may invalidate getenv's pointer; the returned flag tells an unset
  // variable from an empty one.
  if (v) *value = v;
  return v != nullptr;
}

static void restore(const char* name, bool had, const std::string& value) {
  if (had) setenv(name, value.c_str(), 1);
  else unsetenv(name);
}

RussianMessages::RussianMessages() {
  had_language = save("LANGUAGE", &language);
  had_lc_all = save("LC_ALL", &lc_all);
  setenv("LANGUAGE", "ru", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  messages_init(BUILD_LOCALE_DIR);
}

RussianMessages::~RussianMessages() {
  messages_off();
  restore("LANGUAGE", had_language, language);
  restore("LC_ALL", had_lc_all, lc_all);
}
