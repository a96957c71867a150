// The server of tutor-web: the page's files over HTTP and one tutor on a
// pseudo-terminal for every WebSocket connection at /ws.
#pragma once
#include <string>

#include "tutor-web/web_options.h"

// Serves until SIGINT or SIGTERM; every tutor still running is then hung up
// and reaped. Returns the exit status (1 when it could not start).
int web_serve(const WebOptions& options, const std::string& tutor_path, const std::string& web_dir);
