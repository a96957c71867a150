// The labs' console in a browser tab: lines go to the page, above the
// canvas; a key wait takes the page's next key as the canvas does.
#include <emscripten.h>

#include <string>

#include "platform/base/cp866.h"
#include "platform/gfx/console.h"
#include "platform/gfx/gfx_backend_impl.h"
#include "platform/gfx/gfx_browser.h"

// clang-format off
EM_JS(void, console_browser_js_line, (const char* utf8), {
  if (typeof Module.labConsoleLine === "function") Module.labConsoleLine(UTF8ToString(utf8));
});
// clang-format on

void console_write_line(std::string_view cp866_text) {
  std::string line = cp866_to_utf8(cp866_text);
  console_browser_js_line(line.c_str());
}

Key console_wait_key() {
  if (gfx_headless_active()) return gfx_headless_read_key();
  return gfx_browser_wait_key(false);
}
