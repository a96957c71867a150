// A mount of static files as tutor-web serves them: the page's own folder
// and the labs' folder alike.
#pragma once
#include <libwebsockets.h>

// The types of the page's texts, all UTF-8, so a browser need not guess;
// a mount may put more in front of them.
const struct lws_protocol_vhost_options* web_text_types();

// Fills `m` to serve the folder `origin` under `mountpoint` (index.html for
// a folder, the extra `types`), in front of `next`. Browsers keep the files
// and ask again after ten minutes: forty tabs opening at the start of a
// class need not fetch xterm.js forty times. The texts are kept by
// reference and must outlive the server.
void web_file_mount(struct lws_http_mount* m, const char* mountpoint, const char* origin,
                    const struct lws_protocol_vhost_options* types, const struct lws_http_mount* next);
