// tutor: the teaching system on an 80x25 text screen.
#include <cstdio>
#include <string>

#include "platform/text/text_backend.h"
#include "tutor/shell/title_menu.h"
#include "tutor/shell/tutor_args.h"

int main(int argc, char** argv) {
  int status = tutor_args(argc, argv);
  if (status != TUTOR_ARGS_RUN) return status;
  std::string error;
  if (!text_start(&error)) {
    std::fprintf(stderr, "tutor: %s\n", error.c_str());
    return 1;
  }
  tutor_main();
}
