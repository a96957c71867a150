# cmake -DXTERM_JS=FILE -P check_page_files.cmake: run when tutor-web is
# built. Without xterm.js the server starts but cannot serve its page.
if(NOT EXISTS "${XTERM_JS}")
  message("tutor-web: warning: xterm.js is not fetched yet (${XTERM_JS}): "
    "run `npm ci --prefix tutor-web` (scripts/start-web.sh and scripts/setup.sh do)")
endif()
