#include "platform/base/messages.h"

#include <libintl.h>
#include <locale.h>

#include <cstdarg>
#include <cstdio>

#include "platform/base/build_info.h"
#include "platform/base/install_paths.h"

static bool messages_on = false;

std::string messages_folder() {
  std::string dir = program_dir();
  return dir.empty() ? "" : dir + "/" + LOCALE_FROM_BIN;
}

void messages_init(const char* from) {
  setlocale(LC_CTYPE, "");
  setlocale(LC_MESSAGES, "");
  std::string folder = from ? from : messages_folder();
  if (!folder.empty()) bindtextdomain(PACKAGE_NAME, folder.c_str());
  // The catalogue is UTF-8 and so is every text inside the programs; the
  // edge that writes to the terminal converts to the locale's character set.
  bind_textdomain_codeset(PACKAGE_NAME, "UTF-8");
  messages_on = true;
}

void messages_off() { messages_on = false; }

// The empty id is the catalogue's header, no message.
const char* message_text(const char* id) { return messages_on && *id ? dgettext(PACKAGE_NAME, id) : id; }

const char* message_plural(const char* one, const char* many, unsigned long n) {
  if (messages_on) return dngettext(PACKAGE_NAME, one, many, n);
  return n == 1 ? one : many;
}

std::string message_format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  char small[256];
  int n = vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  if (size_t(n) < sizeof small) {
    out.assign(small, size_t(n));
  } else {
    out.resize(size_t(n) + 1);
    vsnprintf(out.data(), out.size(), format, again);
    out.resize(size_t(n));
  }
  va_end(again);
  return out;
}
