// scanlab: the laboratory work on scanning subscriber lines.
#include "platform/base/command_line.h"
#include "scanlab/scan_frame.h"

// Enters the program: the help text and the empty option table go to the command-line reader, and
// the exercise starts only when that reader says to go on.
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

// No options but --help and --version, and no operand.
static const CliSyntax SCANLAB_SYNTAX = {};

int main(int argc, char** argv) {
  CliParse r;
  // Any status but CLI_GO_ON becomes the exit status before the title is printed.
  if (int status = cli_read(SCANLAB, SCANLAB_SYNTAX, argc, argv, &r); status != CLI_GO_ON) return status;
  // A value comes back only for the failed graphics start; a finished exercise leaves through
  // gfx_exit.
  return scanlab_main();
}
