// The labs' mounts of tutor-web: the static pages and the course's splash
// picture.
#include "tutor-web/web_labs.h"

#include "tutor-web/web_mount.h"

#include "platform/base/dosfile.h"

#include <sys/stat.h>

#include <cstring>

static const char WEB_LABS_SPLASH[] = "zaklep.bmp";
static const char WEB_LABS_SPLASH_URL[] = "/labs/pathlab/zaklep.bmp";

struct WebLabs {
  std::string labs_dir;    // <web>/labs
  std::string course_dir;  // the course folder
  struct lws_http_mount pages, splash;
};

static WebLabs g_labs;

// The course folder's zaklep.bmp, in any case of its name as DOS names
// go; "" when it has none.
static std::string web_labs_splash_path() {
  std::string path = dos_resolve(g_labs.course_dir + "/" + WEB_LABS_SPLASH);
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
}

// The mount's own address and nothing below it: the request's path (`in`)
// must be exactly that, so no other file of the course folder can be
// reached this way.
int web_labs_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;  // no WebSocket here
  if (reason != LWS_CALLBACK_HTTP) return lws_callback_http_dummy(wsi, reason, user, in, len);
  const char* url = static_cast<const char*>(in);
  bool exact = url && len == sizeof WEB_LABS_SPLASH_URL - 1 && std::memcmp(url, WEB_LABS_SPLASH_URL, len) == 0;
  std::string path = exact ? web_labs_splash_path() : "";
  if (path.empty()) {
    lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
    return -1;
  }
  static const char headers[] = "Cache-Control: no-cache\x0d\x0a";  // a teacher may change the picture
  int n = lws_serve_http_file(wsi, path.c_str(), "image/bmp", headers, int(sizeof headers - 1));
  if (n < 0 || (n > 0 && lws_http_transaction_completed(wsi))) return -1;
  return 0;
}

const struct lws_http_mount* web_labs_mounts(const std::string& web_dir, const std::string& course_dir,
                                             const struct lws_http_mount* next) {
  g_labs.labs_dir = web_dir + "/labs";
  g_labs.course_dir = course_dir;
  struct stat st;
  if (stat(g_labs.labs_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return next;

  // libwebsockets knows no type for .wasm and would refuse to send it.
  static const struct lws_protocol_vhost_options mime_wasm = {web_text_types(), nullptr, ".wasm",
                                                              "application/wasm"};
  struct lws_http_mount& pages = g_labs.pages;
  web_file_mount(&pages, "/labs", g_labs.labs_dir.c_str(), &mime_wasm, next);

  struct lws_http_mount& splash = g_labs.splash;
  std::memset(&splash, 0, sizeof splash);
  splash.mount_next = &pages;
  splash.mountpoint = WEB_LABS_SPLASH_URL;
  splash.mountpoint_len = sizeof WEB_LABS_SPLASH_URL - 1;
  splash.origin = WEB_LABS_PROTOCOL;
  splash.origin_protocol = LWSMPRO_CALLBACK;
  return &splash;
}
