// The built tutor in tmux, for the end-to-end tests of its three parts.
//
//   ASSERT_TRUE(dir.copy_files_from(source_path("course").c_str()));
//   ASSERT_TRUE(tutor_e2e_start(&tm, dir, TUTOR_BINARY));   // title shown
//   ... tm.keys({"x"}) ...
//   EXPECT_EQ(tutor_results_files(dir).size(), 1u);
#pragma once
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/tmux_session.h"

// The last line of the title screen: tutor waits for its first key.
inline constexpr char TUTOR_TITLE_READY[] = "ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ ЛЮБУЮ КЛАВИШУ";

// Starts tutor at 80x25 in the folder and waits until its title is shown;
// the pane shows "EXIT=<status>" once tutor has ended.
bool tutor_e2e_start(TmuxSession* tm, const TempDir& dir, const char* binary);
// The results files of sign-ins ("OT" + six digits + ".stu") in the folder.
std::vector<std::string> tutor_results_files(const TempDir& dir);
