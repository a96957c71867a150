// Finding the results files ("*.STU") for the grade list and the answer
// viewer, and the failure handling both of them share.
#pragma once
#include <string>
#include <vector>

struct ResultName {
  std::string file;  // the name in the folder, extension included
  std::string name;  // without the extension, as the screens show it
};

enum ResultStatus {
  RESULT_OK,
  RESULT_NOT_FOUND,  // no results file, or one that cannot be opened
  RESULT_ERROR,      // any other failure
};

// The name without its last extension ("OT142507.stu" -> "OT142507").
std::string result_base_name(const std::string& file);

// Shows the listing of "*.STU" (title, cells of 18 columns, the free-space
// line blanked at once) and fills *names in listing order, every file
// included. RESULT_NOT_FOUND when no file matches.
ResultStatus list_result_files(std::vector<ResultName>* names);

// The failure handler: the not-found notice or the general error display,
// then the "press any key" line. The caller returns to the main menu.
void result_failure(ResultStatus status);
