// Static files answered by our own code rather than a libwebsockets file
// mount: the labs' pages, which must be found when they appear after the
// server's start and go out gzip-compressed where a copy made at build time
// lies beside them.
#pragma once
#include <libwebsockets.h>

#include <string>

// The type a file of this name goes out as, nullptr for one the folder has
// no business holding (it is then not served).
const char* web_static_type(const std::string& name);

// True for a path below a folder that may be served: segments of letters,
// digits, '.', '-' and '_', none starting with '.', so nothing outside the
// folder (nor a hidden file) is reached.
bool web_static_path_ok(const std::string& rel);

// True when the request's Accept-Encoding takes gzip ("gzip" or "*" and no
// q=0 for it).
bool web_static_takes_gzip(const char* accept_encoding);

// Answers an HTTP request for `rel` (beginning with '/') below `dir`: the
// file, index.html of a folder, a redirect to the folder's address with its
// '/', or 404. For an .html, .js or .wasm file with a <file>.gz beside it,
// not older than the file, a browser that takes gzip gets the copy with
// Content-Encoding: gzip, unless it asked for a Range; such files say
// Vary: Accept-Encoding either way. Every file carries an ETag of its own
// (the copy's differs from the file's), and If-None-Match gets 304. `url`
// is the request's own address, whose last part the redirect names. Returns what an HTTP
// callback returns.
int web_static_serve(struct lws* wsi, const std::string& dir, const std::string& rel, const std::string& url);
