// UTF-8 text to a CP866 CR LF course file and back.
//
// export writes every byte so that import gives it back: CR LF becomes LF,
// a Tab stays a Tab, byte 0 is U+0000, and every other byte is its PC glyph
// (a bare CR or LF, byte 1Ah and the other control bytes included), which
// import maps back to the same byte.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct ConvertProblem {
  int line, column;  // from 1; the column counts characters
  std::string text;  // UTF-8
  bool not_utf8;     // a byte that is no UTF-8 (else a character with no CP866 code)
};

// UTF-8 with LF or CR LF line ends (a byte-order mark at the start is
// dropped) to CP866 with CR LF. False, with every problem listed, when a
// character has no CP866 code or a byte is no UTF-8; *cp866_out then holds
// a blank in the place of each, so the text keeps its lines and columns
// for a check of the rest.
bool import_text(std::string_view utf8, std::string* cp866_out, std::vector<ConvertProblem>* problems);

// True when the bytes are UTF-8 throughout and hold a character beyond
// ASCII: a CP866 text with Cyrillic letters never is (its letters 80h-AFh
// cannot begin a UTF-8 sequence).
bool is_utf8_text(std::string_view bytes);

// The number of characters of a UTF-8 text (its bytes that do not continue
// a character), as wide as the text stands in a column of a table.
size_t utf8_length(std::string_view utf8);

// CP866 CR LF to UTF-8 with LF line ends.
std::string export_text(std::string_view cp866_text);
