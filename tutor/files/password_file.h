// The password file "PAROL.AOS": one line per password character, each the
// character's code x stored as PASSWORD_MULTIPLIER * x + PASSWORD_ADDEND in
// the numeric text form. Only the first PASSWORD_MAX numbers count, and a 0
// ends the password. The encoding keeps the password out of plain sight
// only; it is reversible and is kept for the sake of existing files.
#pragma once
#include <string>
#include <string_view>

// No code 0..255 gives 0, and 113 * 255 + 29 = 28844 fits a 16-bit integer.
inline constexpr int PASSWORD_MULTIPLIER = 113, PASSWORD_ADDEND = 29, PASSWORD_MAX = 6;

inline constexpr char PASSWORD_FILE[] = "PAROL.AOS";
// Owner-only: the file holds the teacher's secret.
inline constexpr int PASSWORD_PERMISSIONS = 0600;

enum PasswordStatus {
  PASSWORD_OK,
  PASSWORD_MISSING,      // no "PAROL.AOS"
  PASSWORD_UNREADABLE,   // it exists but cannot be read
  PASSWORD_UNDECODABLE,  // a value that is no number or no code 0-255
};

int password_encode(unsigned char code);
// The code a stored value stands for: (v - a) / m rounded to the nearest
// integer. False when that is not a code 0-255.
bool password_decode(double value, unsigned char* code);

// The stored password from the text of a password file (up to byte 1Ah).
PasswordStatus password_parse(std::string_view file_text, std::string* password);
// The text of a password file for a password: one encoded value a line.
std::string password_file_text(std::string_view password);

// Reads "PAROL.AOS" of the current folder.
PasswordStatus password_read(std::string* password);
// Replaces "PAROL.AOS" as a whole (temporary file, then rename), owner-only.
// 0 when the new password is in place, else an errno value and the old
// file is still there.
int password_write(std::string_view password);
