// The labs' mounts of tutor-web: the static pages and the course's splash
// picture.
#include "tutor-web/web_labs.h"

#include "tutor-web/web_mount.h"

#include "platform/base/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
// go, opened: only a regular file, and never through a link (one in the
// course folder could lead to /etc/passwd or another course's PAROL.AOS).
// A FIFO of that name opens at once (non-blocking) and is refused as well.
// -1 when there is none.
static int web_labs_splash_open() {
  std::string path = dos_resolve(g_labs.course_dir + "/" + WEB_LABS_SPLASH);
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The mount's own address and nothing below it: the request's path (`in`)
// must be exactly that, so no other file of the course folder can be
// reached this way.
int web_labs_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;  // no WebSocket here
  if (reason != LWS_CALLBACK_HTTP) return lws_callback_http_dummy(wsi, reason, user, in, len);
  const char* url = static_cast<const char*>(in);
  bool exact = url && len == sizeof WEB_LABS_SPLASH_URL - 1 && std::memcmp(url, WEB_LABS_SPLASH_URL, len) == 0;
  int fd = exact ? web_labs_splash_open() : -1;
  if (fd < 0) {
    lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
    return -1;
  }
  // The library opens files by name: it is given the one opened here, by
  // this process's own name for that descriptor, so nothing can be put in
  // its place between the check and the open.
  char opened[64];
  snprintf(opened, sizeof opened, "/proc/self/fd/%d", fd);
  static const char headers[] = "Cache-Control: no-cache\x0d\x0a";  // a teacher may change the picture
  int n = lws_serve_http_file(wsi, opened, "image/bmp", headers, int(sizeof headers - 1));
  close(fd);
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
