// Static files of our own serving: see web_static.h.
#include "tutor-web/web_static.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

// Answers one HTTP request for a file below a folder, with web_static_serve leading the way. It
// checks the path's characters, finds the file on disk, takes the content type from the suffix,
// may swap in a gzip copy, and then answers 304 or hands the file to libwebsockets. Nothing is
// remembered between requests, so a file changed on disk is noticed at the next one. Results
// follow the library's callback rule: 0 keeps the connection, -1 has it closed.
enum { WEB_STATIC_HEADER_MAX = 512, WEB_STATIC_TOKEN_MAX = 256, WEB_STATIC_MAX_AGE = 600 };

struct WebStaticType {
  const char* suffix;
  const char* type;
  bool compressed;  // a .gz copy may lie beside it
};

static const WebStaticType WEB_STATIC_TYPES[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".css", "text/css; charset=utf-8", false},
    {".txt", "text/plain; charset=utf-8", false},
    {".svg", "image/svg+xml", false},
};

// The match is case-sensitive and needs at least one character before the suffix. Null means the
// name has no type, which web_static_serve turns into a 404.
static const WebStaticType* web_static_find(const std::string& name) {
  for (const WebStaticType& t : WEB_STATIC_TYPES) {
    size_t n = std::strlen(t.suffix);
    if (name.size() > n && name.compare(name.size() - n, n, t.suffix) == 0) return &t;
  }
  return nullptr;
}

const char* web_static_type(const std::string& name) {
  const WebStaticType* t = web_static_find(name);
  return t ? t->type : nullptr;
}

// Every segment must start with something other than a dot, so "/a/../b" fails at the first dot
// after "/a/". A percent sign or backslash fails the character test. "/" and a trailing slash
// pass, as folders need them.
bool web_static_path_ok(const std::string& rel) {
  if (rel.empty() || rel[0] != '/') return false;
  bool segment_start = true;
  for (size_t i = 1; i < rel.size(); ++i) {
    // isalnum is undefined for negative values, which a plain char above 127 may have.
    unsigned char c = static_cast<unsigned char>(rel[i]);
    if (c == '/') {
      if (segment_start) return false;  // "//"
      segment_start = true;
      continue;
    }
    if (segment_start && c == '.') return false;  // "..", "." and hidden files
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    segment_start = false;
  }
  return true;
}

// A null or empty header gives false.
bool web_static_takes_gzip(const char* accept) {
  bool star = false, gzip = false, gzip_refused = false, star_refused = false;
  for (const char* p = accept; p && *p;) {
    while (*p == ' ' || *p == ',') ++p;
    const char* name = p;
    while (*p && *p != ',' && *p != ';' && *p != ' ') ++p;
    size_t len = size_t(p - name);
    bool refused = false;
    // Parameters up to the next coding: only "q=0" (and "q=0.0...") matter.
    while (*p && *p != ',') {
      if (*p == 'q' && p[1] == '=') {
        const char* q = p + 2;
        refused = *q == '0';
        // Any digit but 0 lifts the refusal: "0.5" starts as refused, passes the dot and is
        // accepted at the 5, while "0.00" stays refused.
        for (++q; refused && *q && *q != ',' && *q != ';' && *q != ' '; ++q) refused = *q == '0' || *q == '.';
      }
      ++p;
    }
    if (len == 4 && strncasecmp(name, "gzip", 4) == 0) (refused ? gzip_refused : gzip) = true;
    if (len == 1 && *name == '*') (refused ? star_refused : star) = true;
  }
  // A refusal by name outweighs the star, so "gzip;q=0, *" gets the plain file.
  if (gzip_refused) return false;
  return gzip || (star && !star_refused);
}

static std::string web_static_header(struct lws* wsi, enum lws_token_indexes h) {
  int n = lws_hdr_total_length(wsi, h);
  // A value of 256 bytes or more would not fit with its terminator and counts as absent, which
  // costs only the gzip copy or the 304.
  if (n <= 0 || n >= WEB_STATIC_TOKEN_MAX) return "";
  char buf[WEB_STATIC_TOKEN_MAX];
  if (lws_hdr_copy(wsi, buf, int(sizeof buf), h) < 0) return "";
  return buf;
}

static int web_static_done(struct lws* wsi) { return lws_http_transaction_completed(wsi) ? -1 : 0; }

static int web_static_not_found(struct lws* wsi) {
  lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
  return -1;
}

// A reply without a body: 301 to the folder's address, or 304.
static int web_static_bodyless(struct lws* wsi, int status, const std::string& location, const std::string& headers) {
  // The library needs LWS_PRE writable bytes in front of what it sends.
  unsigned char buf[LWS_PRE + WEB_STATIC_HEADER_MAX + 1024];
  unsigned char *start = buf + LWS_PRE, *p = start, *end = buf + sizeof buf - 1;
  if (status == HTTP_STATUS_MOVED_PERMANENTLY) {
    if (lws_http_redirect(wsi, status, reinterpret_cast<const unsigned char*>(location.data()), int(location.size()),
                          &p, end) < 0)
      return -1;
    return web_static_done(wsi);
  }
  if (lws_add_http_header_status(wsi, unsigned(status), &p, end) ||
      lws_add_http_header_content_length(wsi, 0, &p, end))
    return -1;
  // The lines are copied raw, so each must already end in CR LF, and the room is checked first
  // because memcpy does not.
  if (size_t(end - p) <= headers.size()) return -1;
  std::memcpy(p, headers.data(), headers.size());
  p += headers.size();
  if (lws_finalize_write_http_header(wsi, start, &p, end)) return -1;
  return web_static_done(wsi);
}

int web_static_serve(struct lws* wsi, const std::string& dir, const std::string& rel, const std::string& url) {
  if (!web_static_path_ok(rel)) return web_static_not_found(wsi);
  std::string path = dir + rel;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return web_static_not_found(wsi);
  // Without the final slash the page's relative links would resolve against the parent folder. For
  // the url "/x/docs" the redirect goes to "docs/".
  if (S_ISDIR(st.st_mode)) {
    // Relative, so the address holds behind a proxy's path as well.
    if (rel.back() != '/')
      return web_static_bodyless(wsi, HTTP_STATUS_MOVED_PERMANENTLY, url.substr(url.rfind('/') + 1) + "/", "");
    path += "index.html";
    if (stat(path.c_str(), &st) != 0) return web_static_not_found(wsi);
  }
  const WebStaticType* type = web_static_find(path);
  // A suffix outside the table is a 404 even if the file exists, so "app.js.gz" cannot be fetched
  // by its own name.
  if (!S_ISREG(st.st_mode) || !type) return web_static_not_found(wsi);

  // The gzip copy, when it may stand for the file.
  std::string headers;
  bool gz = false;
  if (type->compressed) {
    // Sent with the plain file too, so that a cache keeps the two forms apart.
    headers += "Vary: Accept-Encoding\x0d\x0a";
    struct stat gst;
    std::string gz_path = path + ".gz";
    // Byte ranges count in the form that is sent, so a ranged request stays with the plain file.
    bool ranged = lws_hdr_total_length(wsi, WSI_TOKEN_HTTP_RANGE) > 0;
    if (!ranged && web_static_takes_gzip(web_static_header(wsi, WSI_TOKEN_HTTP_ACCEPT_ENCODING).c_str()) &&
        stat(gz_path.c_str(), &gst) == 0 && S_ISREG(gst.st_mode) && gst.st_mtim.tv_sec >= st.st_mtim.tv_sec) {
      path = gz_path;
      // The tag below must describe the file really sent.
      st = gst;
      gz = true;
      headers += "Content-Encoding: gzip\x0d\x0a";
    }
  }
  char etag[96];
  // For a plain file of 4096 bytes changed at second 256 exactly, the tag is "100-0-1000", quotes
  // included.
  std::snprintf(etag, sizeof etag, "\"%llx-%llx-%llx%s\"", (unsigned long long)st.st_mtim.tv_sec,
                (unsigned long long)st.st_mtim.tv_nsec, (unsigned long long)st.st_size, gz ? "-gz" : "");
  headers += std::string("ETag: ") + etag + "\x0d\x0a";
  headers += "Cache-Control: max-age=" + std::to_string(int(WEB_STATIC_MAX_AGE)) + ", must-revalidate\x0d\x0a";
  if (web_static_header(wsi, WSI_TOKEN_HTTP_IF_NONE_MATCH) == etag) {
    std::string h304 = headers;
    size_t ce = h304.find("Content-Encoding: gzip\x0d\x0a");
    if (ce != std::string::npos) h304.erase(ce, std::strlen("Content-Encoding: gzip\x0d\x0a"));
    return web_static_bodyless(wsi, HTTP_STATUS_NOT_MODIFIED, "", h304);
  }
  int n = lws_serve_http_file(wsi, path.c_str(), type->type, headers.c_str(), int(headers.size()));
  // Zero means the file is still being sent, so the transaction must not be completed yet.
  if (n < 0 || (n > 0 && lws_http_transaction_completed(wsi))) return -1;
  return 0;
}
