# Writes a lab's pages (cmake -P): index.html with the page's script and the
# lab's .js beside it, and <lab>-single.html with both inside.
# Beside each .html, .js and .wasm goes its gzip copy (<file>.gz), which a
# server sends to a browser that takes gzip.
#   LAB TITLE PAGE (web-labs/page) BUILT (the linked programs) OUT
#   ICON (tutor-web's favicon.svg, put inside the pages as a data: address)
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT})
file(READ ${PAGE}/index.html.in html)
string(REPLACE "@LAB@" "${LAB}" html "${html}")
string(REPLACE "@TITLE@" "${TITLE}" html "${html}")
# The icon's text in an address: its quotes are single ones, so only these
# characters need escaping.
file(READ ${ICON} icon)
string(STRIP "${icon}" icon)
string(REPLACE "%" "%25" icon "${icon}")
foreach(pair "#;%23" "<;%3C" ">;%3E" "\n;")
  list(GET pair 0 from)
  list(LENGTH pair n)
  set(to "")
  if(n GREATER 1)
    list(GET pair 1 to)
  endif()
  string(REPLACE "${from}" "${to}" icon "${icon}")
endforeach()
string(REPLACE "@ICON@" "<link rel=\"icon\" href=\"data:image/svg+xml,${icon}\">" html "${html}")
file(READ ${PAGE}/lab-page.css css)

set(split "${html}")
string(REPLACE "@STYLE@" "<link rel=\"stylesheet\" href=\"lab-page.css\">" split "${split}")
string(REPLACE "@SCRIPTS@" "<script src=\"lab-page.js\"></script>\n<script src=\"${LAB}.js\"></script>" split "${split}")
file(WRITE ${OUT}/index.html "${split}")
foreach(f lab-page.js lab-page.css)
  file(COPY_FILE ${PAGE}/${f} ${OUT}/${f} ONLY_IF_DIFFERENT)
endforeach()
foreach(f ${LAB}.js ${LAB}.wasm)
  file(COPY_FILE ${BUILT}/${f} ${OUT}/${f} ONLY_IF_DIFFERENT)
endforeach()

# Inside a <script> element the text must not close the element.
file(READ ${PAGE}/lab-page.js page_js)
file(READ ${BUILT}/${LAB}-single.js lab_js)
foreach(part page_js lab_js)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${part} of ${LAB} holds </script and cannot be put inside the page")
  endif()
endforeach()
set(single "${html}")
string(REPLACE "@STYLE@" "<style>\n${css}</style>" single "${single}")
string(REPLACE "@SCRIPTS@" "<script>\n${page_js}</script>\n<script>\n${lab_js}</script>" single "${single}")
file(WRITE ${OUT}/${LAB}-single.html "${single}")

# The gzip copies, made again with their files; without a name or a time
# inside (gzip -n), so a build makes the same bytes again.
find_program(GZIP gzip REQUIRED)
foreach(f index.html ${LAB}-single.html lab-page.js ${LAB}.js ${LAB}.wasm)
  execute_process(COMMAND ${GZIP} -9 -n -c ${OUT}/${f} OUTPUT_FILE ${OUT}/${f}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${OUT}/${f} failed: ${failed}")
  endif()
endforeach()
