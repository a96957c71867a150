// scanlab: the laboratory work on scanning subscriber lines.
#include "platform/base/command_line.h"
#include "scanlab/scan_frame.h"

static const CliProgram SCANLAB = {
    "scanlab",
    "Usage: scanlab\n"
    "  or:  scanlab --help | --version\n",
    "The laboratory work on the programmed scanning of subscriber lines of the\n"
    "digital switching course. The title appears in the terminal; after a key\n"
    "the exercise runs in a 640x480 window: two scan runs over a small matrix of\n"
    "lines, every answer checked, the number of errors giving the grade.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "scanlab reads and writes no file. It needs a graphical display (DISPLAY).\n"
    "\n"
    "Exit status: 0 when the exercise ended, 1 when no window can be opened,\n"
    "2 for a usage error.\n",
};

int main(int argc, char** argv) {
  CliArgs args = cli_args(argc, argv);
  for (CliArg a = cli_next(&args); a.kind != CLI_END; a = cli_next(&args)) {
    if (a.kind == CLI_OPTION && a.name == "help" && !a.has_value) {
      cli_print_help(SCANLAB);
      return CLI_EXIT_OK;
    }
    if (a.kind == CLI_OPTION && a.name == "version" && !a.has_value) {
      cli_print_version(SCANLAB);
      return CLI_EXIT_OK;
    }
    if (a.kind == CLI_OPERAND) return cli_usage_error(SCANLAB, "unexpected argument '" + std::string(a.text) + "'");
    return cli_usage_error(SCANLAB, "unrecognized option '" + std::string(a.text) + "'");
  }
  return scanlab_main();
}
