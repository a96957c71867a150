/*
 * Starts the tutor through TmuxSession and waits for its title text; separately lists the folder's
 * files whose whole name fits the results pattern.
 */
#include "tests/support/tutor_e2e.h"

#include <regex>

bool tutor_e2e_start(TmuxSession* tm, const TempDir& dir, const char* binary) {
  return tm->start_program(dir.path, binary, 80, 25) && tm->wait_for(TUTOR_TITLE_READY);
}

std::vector<std::string> tutor_results_files(const TempDir& dir) {
  static const std::regex name("OT[0-9]{6}\\.stu");
  std::vector<std::string> out;
  for (const std::string& n : dir.list())
    if (std::regex_match(n, name)) out.push_back(n);
  return out;
}
