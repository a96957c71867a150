// The shared set-up of tutor-web's mounts of static files.
#include "tutor-web/web_mount.h"

#include <cstring>

// The list is linked back to front, since each entry points to one already defined: .html, .js,
// .css, .txt.
static const struct lws_protocol_vhost_options WEB_MIME_TXT = {nullptr, nullptr, ".txt", "text/plain; charset=utf-8"};
static const struct lws_protocol_vhost_options WEB_MIME_CSS = {&WEB_MIME_TXT, nullptr, ".css",
                                                               "text/css; charset=utf-8"};
static const struct lws_protocol_vhost_options WEB_MIME_JS = {&WEB_MIME_CSS, nullptr, ".js",
                                                              "text/javascript; charset=utf-8"};
static const struct lws_protocol_vhost_options WEB_MIME_HTML = {&WEB_MIME_JS, nullptr, ".html",
                                                                "text/html; charset=utf-8"};

// Returns the head of the list; a caller adds a type by pointing its own entry's next at it.
const struct lws_protocol_vhost_options* web_text_types() { return &WEB_MIME_HTML; }

void web_file_mount(struct lws_http_mount* m, const char* mountpoint, const char* origin,
                    const struct lws_protocol_vhost_options* types, const struct lws_http_mount* next) {
  // Clears the fields not set below, so the library sees them as unset.
  std::memset(m, 0, sizeof *m);
  m->mount_next = next;
  m->mountpoint = mountpoint;
  // The length field is one byte, so a mountpoint may have at most 255 characters.
  m->mountpoint_len = (unsigned char)std::strlen(mountpoint);
  m->origin = origin;
  m->def = "index.html";
  m->origin_protocol = LWSMPRO_FILE;
  m->extra_mimetypes = types;
  m->cache_max_age = 600;
  m->cache_reusable = 1;
  m->cache_revalidate = 1;
}
