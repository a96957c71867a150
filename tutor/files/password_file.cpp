// Reading and writing the password file "PAROL.AOS".
#include "tutor/files/password_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/base/dosfile.h"
#include "tutor/files/number_text.h"

int password_encode(unsigned char code) {
  return PASSWORD_MULTIPLIER * int(code) + PASSWORD_ADDEND;
}

bool password_decode(double value, unsigned char* code) {
  double x = std::nearbyint((value - PASSWORD_ADDEND) / PASSWORD_MULTIPLIER);
  if (!(x >= 0 && x <= 255)) return false;  // also false for NaN
  *code = static_cast<unsigned char>(x);
  return true;
}

// ---------------------------------------------------------------------------
// The first PASSWORD_MAX numbers of the file, taken line by line.

struct PasswordNumbers {
  double value[PASSWORD_MAX];
  bool number[PASSWORD_MAX];  // false: the entry was not a decimal number
  int count = 0;
};

static bool password_is_separator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

// An optional sign, digits and an optional fraction, nothing else.
static bool password_is_number(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  return digits > 0 && i == t.size();
}

static void password_take_line(PasswordNumbers* n, std::string_view line) {
  size_t i = 0;
  while (n->count < PASSWORD_MAX) {
    while (i < line.size() && password_is_separator(line[i])) ++i;
    if (i == line.size()) return;
    size_t start = i;
    while (i < line.size() && !password_is_separator(line[i])) ++i;
    std::string token(line.substr(start, i - start));
    bool ok = password_is_number(token);
    n->number[n->count] = ok;
    n->value[n->count] = ok ? std::strtod(token.c_str(), nullptr) : 0;
    ++n->count;
  }
}

// Entries missing at the end count as 0; the password ends at the first 0.
static PasswordStatus password_build(const PasswordNumbers& n, std::string* password) {
  password->clear();
  for (int i = 0; i < n.count; ++i) {
    if (!n.number[i]) return PASSWORD_UNDECODABLE;
    if (n.value[i] == 0) break;
    unsigned char code;
    if (!password_decode(n.value[i], &code)) return PASSWORD_UNDECODABLE;
    password->push_back(char(code));
  }
  return PASSWORD_OK;
}

PasswordStatus password_parse(std::string_view text, std::string* password) {
  size_t end = text.find(DOS_EOF_BYTE);
  if (end != std::string_view::npos) text = text.substr(0, end);
  PasswordNumbers n;
  password_take_line(&n, text);  // line ends are separators like blanks
  return password_build(n, password);
}

std::string password_file_text(std::string_view password) {
  std::string text;
  for (char c : password) {
    text += number_text(password_encode(static_cast<unsigned char>(c)));
    text += "\r\n";
  }
  return text;
}

PasswordStatus password_read(std::string* password) {
  password->clear();
  DosFile f;
  int err = dos_open_read(&f, PASSWORD_FILE);
  if (err) return err == ENOENT ? PASSWORD_MISSING : PASSWORD_UNREADABLE;
  PasswordNumbers n;
  std::string line;
  while (n.count < PASSWORD_MAX && dos_read_line(&f, &line)) password_take_line(&n, line);
  bool failed = f.error != 0;
  if (dos_close(&f) != 0) failed = true;
  if (failed) return PASSWORD_UNREADABLE;
  return password_build(n, password);
}

int password_write(std::string_view password) {
  // Owner-only whatever the old file allowed, and never open to others on
  // the way.
  int err = dos_replace_mode(PASSWORD_FILE, password_file_text(password), PASSWORD_PERMISSIONS);
  if (err == 0) return 0;
  // A failure after the rename (the folder sync) leaves the new file in
  // place; what the file holds now is what the teacher must be told.
  std::string now;
  if (password_read(&now) == PASSWORD_OK && now == password) return 0;
  return err;
}
