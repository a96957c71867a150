// tutor: the teaching system on an 80x25 text screen.
#include <cstdio>
#include <string>

#include "../platform/text/text_backend.h"
#include "shell/main_menu.h"

int main() {
  std::string error;
  if (!text_start(&error)) {
    std::fprintf(stderr, "tutor: %s\n", error.c_str());
    return 1;
  }
  tutor_main();
}
