// The teacher's tools in Russian inside a test process, whatever the
// machine's locales: LANGUAGE=ru over C.UTF-8 (always there) and the
// catalogue of this build. For tests whose expectations are the Russian of
// a page or a table.
#pragma once
#include <string>

struct RussianMessages {
  RussianMessages();   // Russian from here on
  ~RussianMessages();  // the message ids again, the environment as it was
  RussianMessages(const RussianMessages&) = delete;
  RussianMessages& operator=(const RussianMessages&) = delete;

 private:
  std::string language, lc_all;
  bool had_language, had_lc_all;
};

// The folder of this build's catalogues (build/share/locale).
const char* build_locale_folder();
