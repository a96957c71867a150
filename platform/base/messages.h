// Messages for the person at a command line (a teacher, an admin) in the
// language of their locale: the English text is the message id, the
// package's catalogue (gettext, text domain PACKAGE_NAME, po/ru.po) gives
// its Russian, chosen by LANGUAGE, LC_ALL, LC_MESSAGES and LANG as in every
// Debian program. The texts tutor and the labs show students are the
// system's own and never pass through here.
//
//   int main(int argc, char** argv) { messages_init(); ... }
//   fail(_("missing operand"));                              // a text, UTF-8
//   message_format(_("%s: no lesson %s"), file, name)        // printf form
//   message_format(P_("%d question", "%d questions", n), n)  // a count
//   static const char* const ROWS[] = {N_("grade"), ...};    // marked only;
//   ... _(ROWS[i]) ...                                       // translated where used
//
// A translation may put the arguments in another order ("%2$s ... %1$s").
// Until a program calls messages_init() every text stays English, so
// library code run by tests, and by tutor, prints the message ids.
#pragma once
#include <string>

// The user's locale for the character set (LC_CTYPE) and the messages
// (LC_MESSAGES), never for numbers (LC_NUMERIC stays "C": the files and the
// CSV write a decimal point), and the catalogue found beside the program:
// <bin>/../share/locale/<lang>/LC_MESSAGES/<PACKAGE_NAME>.mo, the build
// tree having the same shape.
// `folder` names another folder of catalogues (a test's, the build's).
void messages_init(const char* folder = nullptr);
// Back to the message ids, as before messages_init() (for tests).
void messages_off();
// The folder messages_init() takes the catalogues from ("" when the
// program's folder is unknown).
std::string messages_folder();

// The translation of `id` (UTF-8), or `id` itself.
const char* message_text(const char* id) __attribute__((format_arg(1)));
// The form of `one`/`many` for the number n, as the language counts.
const char* message_plural(const char* one, const char* many, unsigned long n) __attribute__((format_arg(1)))
__attribute__((format_arg(2)));
// printf into a string.
std::string message_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define _(id) message_text(id)
#define N_(id) id
#define P_(one, many, n) message_plural(one, many, (unsigned long)(n))
