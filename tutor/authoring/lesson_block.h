// One question block of a lesson as the editor asks for it: the branch
// fields, the question text, the model answer and the keys line, as the
// lines of the lesson layout (each ended by CR LF).
#pragma once
#include <string>

#include "platform/base/dosfile.h"

// Asks the branch fields below the header begun in *header ("[" Q "] ",
// or "[" Q "] " Q ". " for a last question, which has no V field) and
// completes it. For a last question the explanation goes to row 7, else to
// row 5.
void lesson_ask_branches(std::string* header, bool last);
// Appends the header line to *out, then asks for and appends the question
// text, the model answer and the keys line of question k (the number in
// the titles).
void lesson_write_block(std::string* out, const std::string& header, int k);
// Reads a key without echo; true for "Д" or "д".
bool lesson_yes_key();
