// pathlab: the laboratory work on path search in a two-stage switching field.
#include <string>

#include "pathlab/lab_main.h"
#include "platform/base/command_line.h"

static const CliProgram PATHLAB = {
    "pathlab",
    "Usage: pathlab [DIR]\n"
    "  or:  pathlab --help | --version\n",
    "The laboratory work on the search for a path in a two-stage switching field\n"
    "of the digital switching course, in a 640x480 window. The student enters\n"
    "the structure of the field, places the number receivers, fills the request\n"
    "buffer and answers the questions on each step of the path search; the tenth\n"
    "wrong answer ends the exercise.\n"
    "\n"
    "pathlab works in the course folder DIR (default: the current folder).\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Files:\n"
    "  zaklep.bmp  the splash picture, a 16-colour bitmap (read); when the\n"
    "              course folder has none, the installed sample course's copy\n"
    "              is shown.\n"
    "\n"
    "pathlab writes no file. It needs a graphical display (DISPLAY).\n"
    "\n"
    "Exit status: 0 when the exercise ended, 1 when no window can be opened or\n"
    "DIR is missing or unreadable, 2 for a usage error.\n",
};

int main(int argc, char** argv) {
  CliArgs args = cli_args(argc, argv);
  std::string dir;
  bool have_dir = false;
  for (CliArg a = cli_next(&args); a.kind != CLI_END; a = cli_next(&args)) {
    if (a.kind == CLI_OPTION && a.name == "help" && !a.has_value) {
      cli_print_help(PATHLAB);
      return CLI_EXIT_OK;
    }
    if (a.kind == CLI_OPTION && a.name == "version" && !a.has_value) {
      cli_print_version(PATHLAB);
      return CLI_EXIT_OK;
    }
    if (a.kind == CLI_OPERAND && !have_dir) {
      dir = std::string(a.value);
      have_dir = true;
      continue;
    }
    if (a.kind == CLI_OPERAND) return cli_usage_error(PATHLAB, "unexpected argument '" + std::string(a.text) + "'");
    return cli_usage_error(PATHLAB, "unrecognized option '" + std::string(a.text) + "'");
  }
  if (have_dir && !cli_enter_folder(PATHLAB, dir)) return CLI_EXIT_FAILURE;
  return pathlab_main();
}
