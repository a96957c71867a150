// A CP866 text (a file name, a surname, a lesson's line) put into a message
// for a person: UTF-8, every control byte shown as its PC glyph, so nothing
// reaches a terminal raw.
#pragma once
#include <string>
#include <string_view>

// Byte 0 shows as "\0", every other byte as its glyph.
std::string msg_text(std::string_view cp866_text);
