#!/bin/sh
# Runs a browser test's command, or says why it is skipped: the page's
# xterm.js and the browser driver come from npm (`npm ci --prefix
# tutor-web`, which scripts/setup.sh runs), and a plain build does not fetch
# them. Exit status 77 is a skip to ctest.
# Usage: run_with_npm_packages.sh COMMAND [ARGUMENT...]
modules="$PROJECT_SOURCE_ROOT/tutor-web/node_modules"
for need in @xterm/xterm/lib/xterm.js playwright-core/package.json; do
  if [ ! -e "$modules/$need" ]; then
    echo "skipped: $modules/$need is missing; fetch the npm packages with: npm ci --prefix tutor-web"
    exit 77
  fi
done
exec "$@"
