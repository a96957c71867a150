// tutor: the teaching system on an 80x25 text screen.
#include <cstdio>
#include <string>

#include "platform/base/locale_text.h"
#include "platform/base/messages.h"
#include "platform/text/text_backend.h"
#include "tutor/shell/title_menu.h"
#include "tutor/shell/tutor_args.h"

// The command line, --new-course and a terminal that cannot be used speak
// the locale's language; the screens that students see are tutor's own.
int main(int argc, char** argv) {
  messages_init();
  int status = tutor_args(argc, argv);
  if (status != TUTOR_ARGS_RUN) return status;
  std::string error;
  if (!text_start(&error)) {
    std::fprintf(stderr, "tutor: %s\n", utf8_to_locale(error).c_str());
    return 1;
  }
  tutor_main();
}
