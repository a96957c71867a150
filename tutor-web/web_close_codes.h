// The close codes of a connection to tutor-web (4000-4999 belong to the
// application): the server sends them, the page tells them apart. The page's
// close-codes.js is made from this table when the build is configured
// (tutor-web/CMakeLists.txt), so the two cannot drift apart: keep one
// "WEB_CLOSE_NAME = code," entry a line.
#pragma once

enum WebCloseCode {
  WEB_CLOSE_ENDED = 4000,   // tutor ended
  WEB_CLOSE_BUSY = 4001,    // every seat taken
  WEB_CLOSE_IDLE = 4002,    // no key for --idle-minutes
  WEB_CLOSE_FAILED = 4003,  // tutor could not be started
  WEB_CLOSE_PEER = 4004,    // too many sessions from this address (--max-per-peer)
  WEB_CLOSE_RATE = 4005,    // sessions started too fast from this address
  WEB_CLOSE_SIGNIN = 4006,  // not signed in within --signin-minutes
  WEB_CLOSE_SEAT = 4007,    // the seat went to a newcomer of an address holding fewer
};
