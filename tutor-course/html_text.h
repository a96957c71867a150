// Text for the report's HTML page: escaped for HTML, and numbers written
// as a reader of the page's language writes them.
#pragma once
#include <string>

// Escapes &, <, >, " and ' for HTML text and attributes.
std::string html_escape(const std::string& utf8);

// A number with `decimals` places, the decimal separator of the page's
// language and a minus sign ("0,64", "−0,12" in Russian; "0.64" in
// English); one that rounds to zero has no sign.
std::string ru_number(double v, int decimals);
