/*
 * Turns the command line into either an exit status or the go-ahead for the screen. The constant
 * tables give the shared command line code the help text and the accepted options, and tutor_args
 * then checks by hand the combinations those tables do not express. A request for a new course is
 * handed to new_course and ends there; otherwise the folder operand, if given, is entered before
 * the go-ahead is returned.
 */
#include "tutor/shell/tutor_args.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/messages.h"
#include "tutor/files/password_file.h"
#include "tutor/shell/new_course.h"

// The help text spells out "6 characters" as a literal, so a changed PASSWORD_MAX stops the build
// until the text is brought into line.
static_assert(PASSWORD_MAX == 6, "the help text names the password's length");

static const CliProgram TUTOR = {
    "tutor",
    N_("Usage: tutor [DIR]\n"
       "  or:  tutor --new-course DIR [--empty] [--password PASSWORD]\n"
       "  or:  tutor --help | --version\n"),
    N_("The teaching system of the digital switching course, on an 80x25 text screen\n"
       "in the terminal. Students sign in by surname, choose a lesson from the\n"
       "catalogue and answer its questions in free text; the lesson ends with a\n"
       "grade and every run leaves a results file. Behind the teacher's password are\n"
       "the lesson editor, the table of grades and the results files.\n"
       "\n"
       "tutor works in the course folder DIR (default: the current folder).\n"
       "\n"
       "  --new-course DIR     make the course folder DIR (new, or an empty folder)\n"
       "                       as a copy of the sample course installed with tutor\n"
       "  --empty              with --new-course: a catalogue without topics and a\n"
       "                       password file instead of the sample course\n"
       "  --password PASSWORD  with --new-course: the teacher's password, up to\n"
       "                       6 characters, may be empty; for --empty without it\n"
       "                       the password is asked twice on the terminal\n"
       "  --help               show this help and exit\n"
       "  --version            show the version and exit\n"
       "\n"
       "Files in the course folder (code page 866 text with CR LF line ends):\n"
       "  Katalog.alb     the lesson catalogue (read)\n"
       "  NAME.alb        the lessons (read; written by the lesson editor)\n"
       "  OT<hhmmss>.stu  a results file for each training run (written; read and\n"
       "                  deleted by the teacher's tools); OT<hhmmss>A.stu to\n"
       "                  OT<hhmmss>ZZ.stu once all 86,400 names of a day are taken\n"
       "  PAROL.AOS       the teacher's password (read; written when it is changed)\n"
       "  GOS.ISP         the lesson editor's work file (written)\n"
       "  KURS.INI        the course settings, if any (read): keys-case = any makes key\n"
       "                  terms match without regard to case, keys-yo = e \"ё\" as \"е\"\n"
       "\n"
       "The terminal must be at least 80x25 and use a UTF-8 locale.\n"
       "\n"
       "Exit status: 0 when tutor ended normally or the command was done, 1 on a\n"
       "failure (no usable terminal, DIR missing or unreadable, the new course not\n"
       "made), 2 for a usage error.\n"),
};

// What the options mean together (--empty and --password only with
// --new-course, which takes no other folder) is checked below.
static const CliOption TUTOR_OPTIONS[] = {
    {"new-course", 0, "DIR", 0},
    {"empty", 0, nullptr, 0},
    {"password", 0, "PASSWORD", CLI_EMPTY_VALUE},
};
// option_count is written by hand: a row added to TUTOR_OPTIONS needs it raised as well.
static const CliSyntax TUTOR_SYNTAX = {
    .options = TUTOR_OPTIONS, .option_count = 3, .operands = "[DIR]", .max_operands = 1};

int tutor_args(int argc, char** argv) {
  CliParse r;
  if (int status = cli_read(TUTOR, TUTOR_SYNTAX, argc, argv, &r); status != CLI_GO_ON) return status;
  bool new_course_asked = cli_given(r, "new-course") > 0;
  bool empty_given = cli_given(r, "empty") > 0;
  NewCourse nc;
  nc.dir = cli_value(r, "new-course");
  nc.password = cli_value(r, "password");
  // An empty password is allowed, so presence is kept apart from the value: --password "" sets
  // have_password, leaving the option out does not.
  nc.have_password = cli_given(r, "password") > 0;
  // When both stray options are given, the message names only --empty.
  if (!new_course_asked && (empty_given || nc.have_password))
    return cli_usage_error(TUTOR, message_format(_("option '%s' belongs to --new-course"),
                                                 empty_given ? "--empty" : "--password"));
  if (new_course_asked) {
    // The syntax table lets one operand through, so "--new-course A B" gets as far as this check.
    if (!r.operands.empty()) return cli_usage_error(TUTOR, _("--new-course takes no other folder"));
    nc.empty = empty_given;
    std::string self = argc > 0 && argv[0] ? argv[0] : "tutor";
    // A start by path, such as ./bin/tutor, keeps that path in run_as; a name without a slash
    // becomes plain "tutor".
    nc.run_as = self.find('/') == std::string::npos ? "tutor" : self;
    return new_course(TUTOR, nc);
  }
  // The size test comes first, so operands[0] is read only when it exists; without DIR the current
  // folder stays.
  if (!r.operands.empty() && !cli_enter_folder(TUTOR, r.operands[0])) return CLI_EXIT_FAILURE;
  // The value is -1, which cannot be confused with the exit statuses 0, 1 and 2 of the help text.
  return TUTOR_ARGS_RUN;
}
