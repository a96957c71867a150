// The byte pump between a session's terminal and the browser's connection:
// what the page sends goes to the terminal only, what tutor writes goes to
// the page as binary messages, unchanged. Flow control both ways: a page
// that does not read stops the terminal's reading, a tutor that does not
// read stops the connection's, and typed input beyond the session's share
// is read later.
#pragma once
#include <libwebsockets.h>

#include <cstddef>
#include <string>

#include "tutor-web/web_sessions.h"

// Starts tutor on a new terminal for the seat `s` of the connection `ws`
// and puts the terminal on the loop as a child of the connection. False
// (logged, the seat given back) when tutor or its terminal failed.
bool web_bridge_open(WebSessions* t, struct lws_vhost* vhost, struct lws* ws, WebSession* s,
                     const std::string& tutor_path);
// The terminal's callback (a raw file on the loop).
int web_bridge_pty_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len);
// What the page sent, for tutor's terminal.
void web_bridge_input(WebSession* s, const unsigned char* in, size_t len);
// Charges the session's share with `cost` (web_limits.h's units); reading
// stops while it is in debt. Control frames count as input does.
void web_bridge_charge(WebSession* s, double cost, long long now_us);
// The browser's connection may be written: tutor's output, then the close
// once one is asked for. The callback's return value.
int web_bridge_writeable(struct lws* ws, WebSession* s);
// The browser's connection has closed (its terminal just before).
void web_bridge_closed(WebSession* s);
// Closes the connection with `code` (web_close_codes.h) and its reason
// text, at its next timer callback (LWS_CALLBACK_TIMER, which returns -1);
// the callback's return value.
int web_close_with(struct lws* wsi, int code);
