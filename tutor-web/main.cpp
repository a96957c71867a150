// tutor-web: the teaching system tutor in a browser tab. Every tab gets its
// own tutor on a pseudo-terminal in the course folder; the page is a
// terminal of 80x25 that shows tutor's screens as a terminal does.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/install_paths.h"
#include "platform/base/messages.h"
#include "tutor-web/web_options.h"
#include "tutor-web/web_server.h"

// Turns the command line into checked settings and hands them to web_serve, whose result becomes
// the exit status. The checks go from options to course folder to installed files, and the first
// that fails ends the program with a message, so web_serve gets paths that have been tested.
// messages_init comes before the first text looked up through _().
int main(int argc, char** argv) {
  messages_init();
  WebOptions options;
  std::string error;
  if (!web_parse_args(argc, argv, &options, &error)) return cli_usage_error(WEB_PROGRAM, error);
  if (options.show_help) {
    cli_print_help(WEB_PROGRAM);
    return CLI_EXIT_OK;
  }
  if (options.show_version) {
    cli_print_version(WEB_PROGRAM);
    return CLI_EXIT_OK;
  }
  // Placed after help and version, so root can still ask for those.
  if (geteuid() == 0 && !options.allow_root) {
    std::fprintf(stderr, "tutor-web: %s\n",
                 _("refusing to run as root: every student's tutor would run as root too; start it as an ordinary "
                   "user (the systemd unit has one of its own) or give --allow-root"));
    return 1;
  }

  char real[PATH_MAX];
  if (!realpath(options.course_dir.c_str(), real)) {
    std::fprintf(stderr, "tutor-web: %s: %s\n", options.course_dir.c_str(), strerror(errno));
    return 1;
  }
  if (!cli_is_folder(real)) {
    std::fprintf(stderr, _("tutor-web: %s: not a folder\n"), options.course_dir.c_str());
    return 1;
  }
  // Replaced only now, so the messages above name the folder as it was typed. From here on the
  // path is absolute with links resolved and no longer depends on the working directory.
  options.course_dir = real;

  std::string dir = program_dir();
  std::string tutor = dir + "/tutor";
  if (dir.empty() || access(tutor.c_str(), X_OK) != 0) {
    // With an empty program folder access is not called and errno may be 0; ENOENT then gives the
    // message a reason.
    std::fprintf(stderr, _("tutor-web: %s: %s (tutor must be installed beside tutor-web)\n"), tutor.c_str(),
                 strerror(errno ? errno : ENOENT));
    return 1;
  }
  std::string web_dir = shared_data_path("web");
  if (access((web_dir + "/index.html").c_str(), R_OK) != 0 || access((web_dir + "/xterm.js").c_str(), R_OK) != 0) {
    std::fprintf(stderr, _("tutor-web: %s: the page's files are missing (index.html, xterm.js)\n"), web_dir.c_str());
    return 1;
  }
  return web_serve(options, tutor, web_dir);
}
