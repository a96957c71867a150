// The byte pump between terminal and browser (web_bridge.h).
#include "tutor-web/web_bridge.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/messages.h"
#include "tutor-web/web_close_codes.h"
#include "tutor-web/web_log.h"
#include "tutor-web/web_pty.h"

// Reading of the browser's connection on or off. The library applies the
// change from the connection's writable call, which it asks for itself:
// that call is expected, not the trace of a ping.
static void web_bridge_rx(WebSession* s, int on) {
  s->write_asked = true;
  lws_rx_flow_control(s->ws, on);
}

bool web_bridge_open(WebSessions* t, struct lws_vhost* vhost, struct lws* ws, WebSession* s,
                     const std::string& tutor_path) {
  std::string error;
  pid_t pid = 0;
  int fd = web_pty_spawn(tutor_path, t->options->course_dir, &pid, &error);
  if (fd < 0) {
    web_sessions_log(t, _("failed peer %s: %s"), s->peer, error.c_str());
    s->in_use = false;
    return false;
  }
  // A new group of that number: the old one of a session before is empty.
  web_sessions_forget_group(t, pid);
  lws_sock_file_fd_type desc;
  desc.filefd = fd;
  struct lws* pty = lws_adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, desc, "tutor-pty", ws);
  if (!pty) {  // the library has closed the terminal
    web_sessions_log(t, _("failed peer %s: the terminal could not join the event loop"), s->peer);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    s->in_use = false;
    return false;
  }
  lws_set_opaque_user_data(pty, s);
  s->ws = ws;
  s->pty = pty;
  s->pid = pid;
  return true;
}

// A client that has closed its side while its input is still being read
// at its share (a flood sent, then gone) would hold its seat and tutor for
// as long as that takes: its unread input is dropped and the hang-up
// begins at once. The kernel tells a peer's close (POLLRDHUP) before the
// data in front of it has been read.
static bool web_bridge_peer_gone(WebSession* s) {
  if (!s->ws) return false;
  struct pollfd p = {lws_get_socket_fd(s->ws), POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
  s->in_len = 0;
  lws_set_timeout(s->ws, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
  return true;
}

static void web_pty_flush_input(WebSession* s) {
  size_t done = 0;
  while (done < s->in_len) {
    ssize_t n = write(lws_get_socket_fd(s->pty), s->in + done, s->in_len - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // full (EAGAIN) or hung up: the rest waits or is dropped at close
  }
  memmove(s->in, s->in + done, s->in_len - done);
  s->in_len -= done;
  if (s->in_len > 0) lws_callback_on_writable(s->pty);
  if (s->rx_paused_full && s->in_len <= WEB_IN_MAX / 2) {
    s->rx_paused_full = false;
    if (web_bridge_peer_gone(s)) return;
    if (s->ws && !s->rx_paused_rate) web_bridge_rx(s, 1);
  }
}

static void web_rx_resume_cb(lws_sorted_usec_list_t* sul) {
  WebSession* s = lws_container_of(sul, WebSession, sul_rx);
  s->rx_paused_rate = false;
  if (web_bridge_peer_gone(s)) return;
  if (s->ws && !s->rx_paused_full) web_bridge_rx(s, 1);
}

// Nothing is dropped: a session that types faster than its share, or
// faster than tutor reads, is read later (the library stops reading its
// socket), so one client cannot take the loop from the others.
void web_bridge_input(WebSession* s, const unsigned char* in, size_t len) {
  long long now = web_mono_us();
  s->last_input_us = now;
  s->key_us = now;
  web_session_signed_in(s, now, false);
  size_t room = sizeof s->in - s->in_len;
  if (len > room) {
    web_log(_("dropped %zu typed bytes of peer %s: the terminal's buffer is full"), len - room, s->peer);
    len = room;
  }
  memcpy(s->in + s->in_len, in, len);
  s->in_len += len;
  web_pty_flush_input(s);
  if (s->in_len >= WEB_IN_MAX && !s->rx_paused_full) {
    s->rx_paused_full = true;
    web_bridge_rx(s, 0);
    if (web_bridge_peer_gone(s)) return;
  }
  web_bridge_charge(s, double(len) + WEB_FRAME_COST, now);
}

// The session's share is charged `cost`; reading stops while it is in debt.
void web_bridge_charge(WebSession* s, double cost, long long now) {
  if (!s->ws) return;
  long long wait = web_bucket_charge(&s->input, WEB_INPUT_PER_S, WEB_INPUT_BURST, cost, now);
  if (wait > 0 && !s->rx_paused_rate) {
    s->rx_paused_rate = true;
    web_bridge_rx(s, 0);
    lws_sul_schedule(s->table->ctx, 0, &s->sul_rx, web_rx_resume_cb, lws_usec_t(wait));
    web_bridge_peer_gone(s);
  }
}

int web_bridge_pty_callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  (void)user;
  (void)in;
  (void)len;
  WebSession* s = (WebSession*)lws_get_opaque_user_data(wsi);
  switch (reason) {
    case LWS_CALLBACK_RAW_RX_FILE: {
      if (!s) return -1;
      if (s->out_len >= WEB_OUT_MAX) {
        lws_rx_flow_control(wsi, 0);
        return 0;
      }
      ssize_t n = read(lws_get_socket_fd(wsi), s->out + LWS_PRE + s->out_len, WEB_OUT_MAX - s->out_len);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
      if (n <= 0) return -1;  // EIO: every tutor-side descriptor is closed, tutor has ended
      s->out_len += size_t(n);
      // Straight on to the page while its socket takes it: a turn of the
      // loop less for every screen update (each turn polls every session's
      // descriptors). Else, or when a close waits, from the writeable call.
      if (s->ws && s->close_code == 0 && !lws_send_pipe_choked(s->ws)) {
        if (lws_write(s->ws, s->out + LWS_PRE, s->out_len, LWS_WRITE_BINARY) >= 0) {
          s->out_len = 0;
          // The library keeps what the socket did not take and calls back
          // when it has sent it: that call is asked for as well.
          if (lws_partial_buffered(s->ws)) s->write_asked = true;
          return 0;
        }
      }
      if (s->out_len >= WEB_OUT_MAX) lws_rx_flow_control(wsi, 0);
      if (s->ws) {
        s->write_asked = true;
        lws_callback_on_writable(s->ws);
      }
      return 0;
    }
    case LWS_CALLBACK_RAW_WRITEABLE_FILE:
      if (s && s->in_len > 0) web_pty_flush_input(s);
      return 0;
    case LWS_CALLBACK_RAW_CLOSE_FILE:
      if (!s) return 0;
      lws_set_opaque_user_data(wsi, nullptr);
      // The terminal is still open here and is closed right after. The
      // kernel's hang-up wakes tutor's key read (which then fails) before
      // it sends SIGHUP, so tutor could see a dead terminal first; the
      // signal sent now is there before that, and tutor ends by it in
      // every case, as on a closed terminal. (After tutor's own end this
      // reaches nobody: it is not reaped yet, so the pid is still its.)
      if (s->pid > 0) {
        kill(-s->pid, SIGHUP);
        web_group_kill_later(s->table, s->pid, web_mono_us() + WEB_HANGUP_GRACE_US);
      }
      web_session_terminal_closed(s);
      // Called also while the connection itself is closing (the terminal is
      // its child): the page is told later, from the event loop, if the
      // connection is still there.
      web_session_ended_later(s);
      return 0;
    default:
      return 0;
  }
}

int web_bridge_writeable(struct lws* ws, WebSession* s) {
  // Writable without our asking: the library has just answered a ping (it
  // leaves the connection writable after a pong), which it reads and
  // answers without a word otherwise: it costs what a message does.
  if (!s->write_asked) web_bridge_charge(s, WEB_CONTROL_COST, web_mono_us());
  s->write_asked = false;
  if (s->out_len > 0) {
    int n = lws_write(ws, s->out + LWS_PRE, s->out_len, LWS_WRITE_BINARY);
    if (n < 0) return -1;
    s->out_len = 0;
    if (lws_partial_buffered(ws)) s->write_asked = true;
    if (s->pty) lws_rx_flow_control(s->pty, 1);
    if (s->close_code) {  // close after this has gone
      s->write_asked = true;
      lws_callback_on_writable(ws);
    }
    return 0;
  }
  if (s->close_code) return web_close_with(ws, s->close_code);
  return 0;
}

void web_bridge_closed(WebSession* s) {
  s->ws = nullptr;
  lws_sul_cancel(&s->sul_ended);
  lws_sul_cancel(&s->sul_rx);
  web_session_release_if_done(s);
}

int web_close_with(struct lws* wsi, int code) {
  static const char* const REASONS[] = {"tutor ended",
                                        "all seats taken",
                                        "idle",
                                        "tutor could not start",
                                        "too many sessions from this address",
                                        "sessions started too fast",
                                        "not signed in in time",
                                        "the seat went to a student of another address"};
  const char* why = code >= WEB_CLOSE_ENDED && code <= WEB_CLOSE_SEAT ? REASONS[code - WEB_CLOSE_ENDED] : "";
  lws_close_reason(wsi, (enum lws_close_status)code, (unsigned char*)why, strlen(why));
  // The close itself comes from the connection's timer (the server's
  // LWS_CALLBACK_TIMER returns -1), not from returning -1 here: on the libuv
  // loop, Debian's build of libwebsockets 4.1 (a debug build) closes a
  // connection that asks for its close from a socket's callback a second
  // time at once, and that second close cuts it without the close frame.
  lws_set_timer_usecs(wsi, 1);
  return 0;
}
