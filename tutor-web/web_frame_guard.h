// Refuses a client's WebSocket frame without a mask (RFC 6455 5.1: a
// server must close the connection on one). libwebsockets 4.1, the
// version Debian 12 has, takes such frames; later versions refuse them. So
// the server follows the frame headers of each WebSocket connection as the
// library reads them, and the first frame without a mask ends the
// connection as a reset one.
#pragma once
#include <cstddef>

// Makes room for the descriptors 0 to limit-1; false when out of memory.
bool web_frames_init(long limit);
// `fd` is a new connection: nothing is followed on it.
void web_frames_off(int fd);
// The handshake of `fd` is through: what it sends from now on is frames.
// (A client must wait for the server's answer before it sends a frame.)
void web_frames_on(int fd);
// Follows `n` bytes read from `fd`; false at the first frame without a mask
// (and for everything read after it).
bool web_frames_follow(int fd, const unsigned char* bytes, size_t n);
