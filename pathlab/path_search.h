// The exchange logic the student is examined on: the request buffer БЗО,
// the reference answers of a request (set type, link and set states, the
// free connection paths) and the processing of every request.
#pragma once
#include <string>

#include "pathlab/lab_state.h"

enum { CANDIDATES_MAX = SCHEME_LINES * SCHEME_LINES };

struct PathCandidate {
  int link;    // link_number
  int output;  // output_number
};

struct RequestAnalysis {
  int subscriber = 0;
  int a = 0, i = 0;     // A switch and input of the subscriber
  char set_type = 0;    // CP866 "Т" or "Д"
  std::string type_name;          // "ТКПН" or "ДКПН"
  std::string link_states;        // a digit per link of switch a
  std::string decade_set_states;  // a digit per ДКПН, ascending outputs
  std::string tone_set_states;    // a digit per ТКПН
  PathCandidate candidates[CANDIDATES_MAX];
  int candidate_count = 0;
};

void analyse_request(const PathLab* lab, int s, RequestAnalysis* out);
bool is_candidate(const RequestAnalysis& r, int link, int output);

void fill_request_buffer(PathLab* lab);
void process_requests(PathLab* lab);
