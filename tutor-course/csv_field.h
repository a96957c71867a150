// A field of a CSV file (RFC 4180), as the grade list, the answers and
// the report write them.
#pragma once
#include <string>

// Quoted when it holds a comma, a double quote, CR, LF or a blank or tab
// at either end; a double quote inside is doubled.
std::string csv_field(const std::string& utf8);
