// Inside the text platform: the two backends behind text_backend.h. The
// dispatch in text_backend.cpp picks the scripted one when a test asked for
// it, the terminal otherwise.
#pragma once
#include <string>

#include "platform/base/keys.h"

bool scripted_chosen();  // text_use_script was called
bool scripted_start();
Key scripted_read_key();
bool scripted_key_waiting();
void scripted_present();
[[noreturn]] void scripted_exit(int status);

bool term_start(std::string* error);
Key term_read_key();
bool term_key_waiting();
void term_present();
// Puts the terminal back as it was; safe to call more than once.
void term_restore();
