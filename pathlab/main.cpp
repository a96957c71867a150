// pathlab: the laboratory work on path search in a two-stage switching field.
#include "pathlab/lab_main.h"
#include "platform/base/command_line.h"

// Handed to both cli calls in main. The exit statuses promised in the text must stay in step with
// what main and pathlab_main return.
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

// No options but --help and --version; the course folder, if given.
static const CliSyntax PATHLAB_SYNTAX = {.operands = "[DIR]", .max_operands = 1};

// Command line first, then the folder, then graphics, so a usage error or a request for help ends
// the program before a window is opened.
int main(int argc, char** argv) {
  CliParse r;
  // Any status but CLI_GO_ON is already the exit status of the process.
  if (int status = cli_read(PATHLAB, PATHLAB_SYNTAX, argc, argv, &r); status != CLI_GO_ON) return status;
  // Without an operand the current folder stays. The change must come before pathlab_main, whose
  // splash picture is looked for in the course folder.
  if (!r.operands.empty() && !cli_enter_folder(PATHLAB, r.operands[0])) return CLI_EXIT_FAILURE;
  return pathlab_main();
}
