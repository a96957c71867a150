// "tutor --new-course DIR": the folder checked and made, the sample course
// copied or an empty catalogue and a password file written, and a report of
// what was made. Everything runs before the screen starts.
#include "tutor/shell/new_course.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/cp866.h"
#include "platform/base/dosfile.h"
#include "platform/base/install_paths.h"
#include "platform/base/messages.h"
#include "tutor/files/password_file.h"
#include "tutor/files/catalogue.h"

// PASSWORD_LINE_MAX limits the bytes kept from one typed line, before conversion; PASSWORD_MAX is
// checked later, on the CP866 bytes.
enum { PASSWORD_TRIES = 3, PASSWORD_LINE_MAX = 256 };

std::string new_course_empty_catalogue() {
  std::string text;
  // The explanation names the square brackets in words: by the rule it states, a line holding both
  // would itself be a page header. "[1]" is the first line that has them.
  const std::string_view lines[] = {
           cp866("Каталог занятий. Строки до первого заголовка страницы не читаются."),
           cp866("Страница: строка заголовка (в ней есть обе квадратные скобки),"),
           cp866("строка названия,"),
           cp866("затем строки тем: имя занятия (файл ИМЯ.alb), пробел, описание."),
           cp866("[1]"),
           cp866("Занятия курса"),
  };
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// Writes *out before the checks, so after false it may hold a rejected password. An empty password
// passes and means none.
bool new_course_password(const std::string& utf8, std::string* out, std::string* why) {
  // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "Д" is D0 94, two bytes but
  // one character.
  size_t code_points = 0;
  for (unsigned char b : utf8)
    if ((b & 0xC0) != 0x80) ++code_points;
  *out = utf8_to_cp866(utf8);
  // CP866 has one byte per character, so a differing length shows that some character did not
  // convert one to one.
  if (out->size() != code_points) {
    *why = _("the password has a character that tutor cannot take");
    return false;
  }
  for (unsigned char c : *out)
    if (c == 0 || c == '\r' || c == '\n' || c == DOS_EOF_BYTE) {
      *why = _("the password has a character that tutor cannot take");
      return false;
    }
  // Measured after conversion, so a Cyrillic letter counts once although it takes two bytes in
  // UTF-8.
  if (out->size() > size_t(PASSWORD_MAX)) {
    *why = message_format(_("the password is longer than %d characters"), PASSWORD_MAX);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The password asked on the terminal, typed without echo

static int g_tty_fd = -1;
// The settings to go back to. They are file-wide because a signal handler receives only the signal
// number, and they are filled before the handler is installed.
static termios g_tty_saved;
static volatile sig_atomic_t g_tty_quiet = 0;

// Does nothing unless the echo was turned off, so the normal path and the signal handler can both
// call it. TCSAFLUSH also throws away input typed but not yet read.
static void tty_echo_back() {
  if (g_tty_quiet) tcsetattr(g_tty_fd, TCSAFLUSH, &g_tty_saved);
  g_tty_quiet = 0;
}

// Ctrl+C while the echo is off must not leave the terminal without it.
static void tty_on_signal(int sig) {
  tty_echo_back();
  // With the default action back, the raised signal ends the program as if it had never been
  // caught, and the parent process sees the true cause. The signal is blocked while its handler
  // runs, so it takes effect on return.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Writes to the terminal itself, so prompts appear there even when standard output is redirected.
static void tty_say(std::string_view text) {
  if (write(g_tty_fd, text.data(), text.size()) < 0) return;
}

// One line typed without echo; false at the end of the input.
static bool tty_read_hidden(std::string_view prompt, std::string* line) {
  // The echo goes off before the prompt shows, so nothing typed after the
  // prompt is flushed or echoed.
  termios quiet = g_tty_saved;
  quiet.c_lflag &= tcflag_t(~ECHO);
  // ECHONL still echoes the newline, so Enter moves the cursor to the next line although the typed
  // characters stay hidden.
  quiet.c_lflag |= ECHONL;
  if (tcsetattr(g_tty_fd, TCSAFLUSH, &quiet) == 0) g_tty_quiet = 1;
  tty_say(prompt);
  line->clear();
  bool got_line = false;
  char c;
  for (;;) {
    ssize_t n = read(g_tty_fd, &c, 1);
    // A read interrupted by a signal is repeated; end of input or any other error ends the line,
    // and what was typed without Enter does not count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n') {
      got_line = true;
      break;
    }
    // Bytes past the limit are dropped but still read up to the newline, so they cannot run into
    // the answer to the next prompt.
    if (line->size() < PASSWORD_LINE_MAX) *line += c;
  }
  // Noted first because tty_echo_back clears the flag. At the end of input no newline was echoed,
  // so one is written here.
  bool was_quiet = g_tty_quiet;
  tty_echo_back();
  if (!got_line && was_quiet) tty_say("\n");
  return got_line;
}

// The password typed twice on the terminal (the controlling one, or
// standard input when that is a terminal). False when there is none or the
// typing ended without a password agreed on.
static bool ask_password(const CliProgram& p, std::string* cp866_password) {
  // /dev/tty reaches the controlling terminal even when standard input is redirected. Only a
  // descriptor opened here is closed later; standard input stays open.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  bool own_fd = fd >= 0;
  if (!own_fd) fd = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  if (fd < 0 || tcgetattr(fd, &g_tty_saved) != 0) {
    if (own_fd) close(fd);
    cli_say(p, _("no terminal to ask the teacher's password on; give it with --password PASSWORD"));
    return false;
  }
  g_tty_fd = fd;
  struct sigaction sa = {}, old[4];
  sa.sa_handler = tty_on_signal;
  sigemptyset(&sa.sa_mask);
  const int sigs[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  // The handlers go in before the echo is first turned off, and the former ones are kept in old to
  // be put back after the last prompt.
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &sa, &old[i]);

  bool ok = false;
  std::string first, second, why;
  tty_say(message_format(_("Teacher's password for the new course (up to %d characters, case counts; Enter alone "
                           "for none).\n"),
                         PASSWORD_MAX));
  // A rejected password and a pair that differs each use up one of the three tries; the end of
  // input stops the asking at once.
  for (int tries = 0; tries < PASSWORD_TRIES && !ok; ++tries) {
    if (!tty_read_hidden(_("Password: "), &first)) break;
    if (!new_course_password(first, cp866_password, &why)) {
      tty_say(why + "\n");
      continue;
    }
    if (!tty_read_hidden(_("Password again: "), &second)) break;
    if (first != second) {
      tty_say(_("The two passwords differ.\n"));
      continue;
    }
    ok = true;
  }
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &old[i], nullptr);
  g_tty_fd = -1;
  if (own_fd) close(fd);
  if (!ok) cli_say(p, _("no password agreed on; nothing made"));
  return ok;
}

// ---------------------------------------------------------------------------
// The folder

// 0 when `dir` is missing or an empty folder (*exists says which), else an
// errno value; ENOTEMPTY for a folder that holds anything.
static int folder_state(const std::string& dir, bool* exists) {
  struct stat st;
  *exists = false;
  // A path that does not exist is a good answer here, with *exists left false; other stat failures
  // go back to the caller.
  if (stat(dir.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  *exists = true;
  if (!S_ISDIR(st.st_mode)) return EEXIST;
  std::vector<std::string> names;  // hidden ones too
  if (int err = dos_names_in(dir, "*", &names)) return err;
  return names.empty() ? 0 : ENOTEMPTY;
}

// The regular files of the sample course, sorted; hidden files left out.
static int sample_files(const std::string& from, std::vector<std::string>* names) {
  return dos_list_in(from, "*", names);
}

// Copies one file byte for byte into the current folder under its own name.
static int copy_file(const std::string& from, const std::string& name) {
  DosFile in, out;
  if (int err = dos_open_read(&in, from)) return err;
  // The password file gets its own permissions rather than the 0644 of the lesson files.
  int perms = dos_name_matches(PASSWORD_FILE, name) ? PASSWORD_PERMISSIONS : 0644;
  if (int err = dos_create(&out, name, DOS_EXCLUSIVE, perms)) {
    dos_close(&in);
    return err;
  }
  char buf[DOS_BUF];
  int err = 0;
  // Each block is read at an explicit offset, which moves on only once that block has been
  // written.
  for (int64_t at = 0;;) {
    int got = 0;
    err = dos_read_at(&in, at, buf, sizeof buf, &got);
    if (err || got <= 0) break;
    err = dos_write(&out, std::string_view(buf, size_t(got)));
    if (err) break;
    at += got;
  }
  dos_close(&in);
  int close_err = dos_close(&out);
  // A write error can surface as late as the close, so the close result counts too, but the first
  // error is the one reported.
  return err ? err : close_err;
}

static int write_new_file(const std::string& name, const std::string& text) {
  DosFile out;
  if (int err = dos_create(&out, name, DOS_EXCLUSIVE)) return err;
  int err = dos_write(&out, text);
  int close_err = dos_close(&out);
  return err ? err : close_err;
}

// A failed course leaves nothing: the files made so far and the folder,
// when this run made it.
static void undo(const std::string& abs_dir, bool made_dir, const std::vector<std::string>& written) {
  // The names are relative, so the deletes must come while the new folder is still the current
  // one. Only then does the program step out to "/" and remove the folder, which rmdir does only
  // if it is empty.
  for (const std::string& n : written) dos_delete(n);
  if (chdir("/") == 0 && made_dir) rmdir(abs_dir.c_str());
}

// ---------------------------------------------------------------------------

int new_course(const CliProgram& p, const NewCourse& nc) {
  // Whatever can be refused beforehand (password, folder, sample course) is checked before mkdir,
  // so these failures have nothing to undo.
  std::string password, why;
  if (nc.have_password && !new_course_password(nc.password, &password, &why)) {
    cli_say(p, why);
    return CLI_EXIT_FAILURE;
  }
  bool exists = false;
  int err = folder_state(nc.dir, &exists);
  if (err == ENOTEMPTY) {
    cli_say(p, message_format(_("%s: the folder exists and is not empty; a new course needs a new or empty folder"),
                              nc.dir.c_str()));
    return CLI_EXIT_FAILURE;
  }
  if (err == EEXIST) {
    cli_say(p, message_format(_("%s: exists and is not a folder"), nc.dir.c_str()));
    return CLI_EXIT_FAILURE;
  }
  if (err) {
    cli_report(p, nc.dir, err);
    return CLI_EXIT_FAILURE;
  }

  std::string from;
  std::vector<std::string> names;
  if (!nc.empty) {
    from = shared_data_path("course");
    char real_from[PATH_MAX];
    // The absolute path also keeps the source valid after the chdir below.
    if (!from.empty() && realpath(from.c_str(), real_from)) from = real_from;  // shown without "bin/.."
    if (int e = sample_files(from, &names)) {
      cli_report(p, from.empty() ? std::string(_("the sample course")) : from, e);
      return CLI_EXIT_FAILURE;
    }
  }
  // Asked only once the folder has passed its checks. A sample copy without --password is not
  // asked, since it keeps the sample's password file.
  if (nc.empty && !nc.have_password && !ask_password(p, &password)) return CLI_EXIT_FAILURE;

  if (!exists && mkdir(nc.dir.c_str(), 0755) != 0) {
    cli_report(p, nc.dir, errno);
    return CLI_EXIT_FAILURE;
  }
  char real[PATH_MAX];
  // realpath needs an existing folder, hence after mkdir. From the chdir on, files are made under
  // bare names in the current folder.
  std::string abs_dir = realpath(nc.dir.c_str(), real) ? std::string(real) : nc.dir;
  if (chdir(abs_dir.c_str()) != 0) {
    cli_report(p, nc.dir, errno);
    if (!exists) rmdir(nc.dir.c_str());
    return CLI_EXIT_FAILURE;
  }

  std::vector<std::string> written;
  std::string failed_file;
  if (!nc.empty) {
    for (const std::string& n : names) {
      err = copy_file(from + "/" + n, n);
      if (err && err != EEXIST) written.push_back(n);  // a part written; EEXIST made nothing
      if (err) {
        failed_file = n;
        break;
      }
      written.push_back(n);
    }
  } else {
    err = write_new_file(CATALOGUE_NAME, new_course_empty_catalogue());
    // Listed after success and after a partial write alike, so undo deletes it; EEXIST means the
    // file was not made by this run.
    if (err != EEXIST) written.push_back(CATALOGUE_NAME);
    if (err) failed_file = CATALOGUE_NAME;
  }
  // Runs after the copying, so a password given with --password replaces the one that came with
  // the sample.
  if (!err && (nc.empty || nc.have_password)) {
    err = password_write(password);
    if (err) failed_file = PASSWORD_FILE;
    // Listed even when the write failed, so undo covers it, but not twice when the sample copy
    // already brought the file.
    if (std::find(written.begin(), written.end(), PASSWORD_FILE) == written.end()) written.push_back(PASSWORD_FILE);
  }
  if (err) {
    cli_report(p, abs_dir + "/" + failed_file, err);
    undo(abs_dir, !exists, written);
    return CLI_EXIT_FAILURE;
  }

  if (nc.empty) {
    std::printf(password.empty() ? _("New empty course in %s:\n  %s  the lesson catalogue, one page and no topics "
                                     "yet\n  %s    the teacher's password (empty)\n")
                                 : _("New empty course in %s:\n  %s  the lesson catalogue, one page and no topics "
                                     "yet\n  %s    the teacher's password (set)\n"),
                abs_dir.c_str(), CATALOGUE_NAME, PASSWORD_FILE);
    // The item's name goes in as an argument, so it reads as it stands in the menu whatever
    // language the sentence is in.
    std::printf(_("Write lessons with the teacher's item \"%s\" and list\nthem in %s so that students can choose "
                  "them.\n"),
                "Создание нового курса", CATALOGUE_NAME);
  } else {
    std::printf(_("New course in %s, a copy of the sample course %s:\n "), abs_dir.c_str(), from.c_str());
    for (const std::string& n : names) std::printf(" %s", n.c_str());
    std::printf("\n");
    if (nc.have_password)
      std::printf(password.empty() ? _("The teacher's password (%s) is empty.\n") : _("The teacher's password (%s) is set.\n"),
                  PASSWORD_FILE);
    else
      std::printf(_("The teacher's password (%s) is the sample course's; tutor offers to\n"
                    "change it after each correct password.\n"),
                  PASSWORD_FILE);
  }
  std::printf(_("Start tutor there with:\n    %s %s\n"), nc.run_as.c_str(), abs_dir.c_str());
  return CLI_EXIT_OK;
}
