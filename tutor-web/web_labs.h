// The labs' pages beside tutor: /labs/NAME/ for each lab of labs.txt, from the
// shared web folder's labs/ (static files, web_static.h: found when they
// appear after the start, gzip copies for browsers that take them), and
// /labs/pathlab/zaklep.bmp, the one file of the course folder a page may
// fetch: pathlab shows the course's own splash picture.
#pragma once
#include <libwebsockets.h>

#include <string>

// The protocol that answers the course file; listed among the server's
// protocols under this name.
#define WEB_LABS_PROTOCOL "lab-course-file"
int web_labs_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len);

// The mount of /labs, in front of `next` (the page's own mount); there even
// when the shared folder has no labs/ yet (a build without emscripten, or
// one still running), which then answers 404.
const struct lws_http_mount* web_labs_mounts(const std::string& web_dir, const std::string& course_dir,
                                             const struct lws_http_mount* next);
