#include "tutor-web/web_frame_guard.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

enum WebFrameMode : uint8_t { FRAMES_OFF, FRAMES_ON, FRAMES_REFUSED };

struct WebFrameState {
  uint8_t mode;
  uint8_t have;       // header bytes so far
  uint8_t head[14];   // the frame header being read
  uint64_t skip;      // payload bytes still to pass over
};

WebFrameState* g_frames = nullptr;
long g_frames_count = 0;

WebFrameState* web_frames_at(int fd) { return fd >= 0 && fd < g_frames_count ? &g_frames[fd] : nullptr; }

}  // namespace

bool web_frames_init(long limit) {
  free(g_frames);
  g_frames = (WebFrameState*)calloc(size_t(limit), sizeof(WebFrameState));  // pages only where used
  g_frames_count = g_frames ? limit : 0;
  return g_frames != nullptr;
}

void web_frames_off(int fd) {
  if (WebFrameState* f = web_frames_at(fd)) *f = WebFrameState{};
}

void web_frames_on(int fd) {
  if (WebFrameState* f = web_frames_at(fd)) {
    *f = WebFrameState{};
    f->mode = FRAMES_ON;
  }
}

bool web_frames_follow(int fd, const unsigned char* bytes, size_t n) {
  WebFrameState* f = web_frames_at(fd);
  if (!f || f->mode == FRAMES_OFF) return true;
  if (f->mode == FRAMES_REFUSED) return false;
  size_t i = 0;
  while (i < n) {
    if (f->skip > 0) {
      uint64_t k = f->skip < n - i ? f->skip : n - i;
      f->skip -= k;
      i += size_t(k);
      continue;
    }
    f->head[f->have++] = bytes[i++];
    if (f->have < 2) continue;
    if (!(f->head[1] & 0x80)) {
      f->mode = FRAMES_REFUSED;
      return false;
    }
    unsigned len7 = f->head[1] & 0x7F;
    unsigned need = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + 4;
    if (f->have < need) continue;
    uint64_t len = len7;
    if (len7 == 126) len = uint64_t(f->head[2]) << 8 | f->head[3];
    if (len7 == 127) {
      len = 0;
      for (int k = 2; k < 10; ++k) len = len << 8 | f->head[k];
    }
    f->skip = len;
    f->have = 0;
  }
  return true;
}

// The library reads its sockets with recv(); this one, in front of the C
// library's, follows what it reads. Everything else passes unchanged.
extern "C" ssize_t recv(int fd, void* buf, size_t len, int flags) {
  ssize_t n = recvfrom(fd, buf, len, flags, nullptr, nullptr);
  if (n > 0 && !(flags & MSG_PEEK) && !web_frames_follow(fd, (const unsigned char*)buf, size_t(n))) {
    errno = ECONNRESET;
    return -1;
  }
  return n;
}
