// The labs' mount of tutor-web: the static pages and the course's splash
// picture.
#include "tutor-web/web_labs.h"

#include "tutor-web/web_static.h"

#include "platform/base/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

static const char WEB_LABS_SPLASH[] = "zaklep.bmp";
static const char WEB_LABS_URL[] = "/labs";
static const char WEB_LABS_SPLASH_URL[] = "/labs/pathlab/zaklep.bmp";

struct WebLabs {
  std::string labs_dir;    // <web>/labs
  std::string course_dir;  // the course folder
  struct lws_http_mount mount;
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

// The course's picture at its one address; every other address below
// /labs is a file of the labs' folder, looked up at each request, so a lab
// built while the server runs is served at once.
int web_labs_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return 1;  // no WebSocket here
  if (reason != LWS_CALLBACK_HTTP) return lws_callback_http_dummy(wsi, reason, user, in, len);
  std::string url = in ? std::string(static_cast<const char*>(in), len) : "";
  if (url != WEB_LABS_SPLASH_URL) {
    bool below = url.compare(0, sizeof WEB_LABS_URL - 1, WEB_LABS_URL) == 0;
    return web_static_serve(wsi, g_labs.labs_dir, below ? url.substr(sizeof WEB_LABS_URL - 1) : "", url);
  }
  int fd = web_labs_splash_open();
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
  struct lws_http_mount& m = g_labs.mount;
  std::memset(&m, 0, sizeof m);
  m.mount_next = next;
  m.mountpoint = WEB_LABS_URL;
  m.mountpoint_len = sizeof WEB_LABS_URL - 1;
  m.origin = WEB_LABS_PROTOCOL;
  m.origin_protocol = LWSMPRO_CALLBACK;
  return &m;
}
