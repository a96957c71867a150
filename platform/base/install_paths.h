// Where the running program and the package's shared data are. Installed
// programs find their data relative to their own executable, so an install
// into any prefix works; the build tree is laid out the same way.
#pragma once
#include <string>
#include <string_view>

// Folder holding the running executable (no trailing slash), or "" when it
// cannot be found.
std::string program_dir();
// Path of `relative` inside the package's shared data folder, e.g.
// shared_data_path("course") -> "/usr/share/switching-course/course".
// Returns "" when the program's folder is unknown. The path may not exist.
std::string shared_data_path(std::string_view relative);
