# The message catalogues of tutor-course, tutor-web, tutor's command line
# and the scripts: every text marked _("..."), N_("..."), P_("...", "...", n)
# or, in a script, tell "..." (scripts/messages.sh) is collected by xgettext
# into build/po/<package>.pot, and po/<lang>.po is checked against it and
# compiled into
# build/share/locale/<lang>/LC_MESSAGES/<package>.mo, where the programs of
# the build tree find it as the installed ones find theirs
# (platform/base/messages.h). A message without its translation stops the
# build, naming it.
find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext REQUIRED)
set(MESSAGE_LANGUAGES ru)
file(GLOB message_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/base/*.cpp ${PROJECT_SOURCE_DIR}/platform/base/*.h
  ${PROJECT_SOURCE_DIR}/platform/text/*.cpp
  ${PROJECT_SOURCE_DIR}/tutor/main.cpp ${PROJECT_SOURCE_DIR}/tutor/shell/*.cpp
  ${PROJECT_SOURCE_DIR}/tutor/files/*.cpp ${PROJECT_SOURCE_DIR}/tutor/files/*.h
  ${PROJECT_SOURCE_DIR}/tutor-course/*.cpp ${PROJECT_SOURCE_DIR}/tutor-course/*.h
  ${PROJECT_SOURCE_DIR}/tutor-web/*.cpp ${PROJECT_SOURCE_DIR}/tutor-web/*.h
  ${PROJECT_SOURCE_DIR}/scripts/*.sh)
list(SORT message_sources)
# Named from the top of the tree, so the catalogue's references read
# "tutor-course/command_check.cpp:40".
set(message_program_names)
set(message_script_names)
foreach(source ${message_sources})
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
  if(name MATCHES "[.]sh$")
    list(APPEND message_script_names ${name})
  else()
    list(APPEND message_program_names ${name})
  endif()
endforeach()
set(message_pot ${CMAKE_BINARY_DIR}/po/${PACKAGE_NAME}.pot)
add_custom_command(
  OUTPUT ${message_pot}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/po
  COMMAND ${XGETTEXT} --from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file
          --keyword=_ --keyword=N_ --keyword=P_:1,2 --package-name=${PACKAGE_NAME} --force-po
          --directory=${PROJECT_SOURCE_DIR} --output=${message_pot}
          ${message_program_names}
  # The scripts' lines: tell FORMAT (scripts/messages.sh).
  COMMAND ${XGETTEXT} --from-code=UTF-8 --language=Shell --keyword=tell --join-existing
          --directory=${PROJECT_SOURCE_DIR} --output=${message_pot}
          ${message_script_names}
  DEPENDS ${message_sources}
  COMMENT "Collecting the messages into ${PACKAGE_NAME}.pot"
  VERBATIM)
set(message_catalogues)
foreach(lang ${MESSAGE_LANGUAGES})
  set(mo ${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES/${PACKAGE_NAME}.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/check-catalogue.sh ${message_pot}
            ${PROJECT_SOURCE_DIR}/po/${lang}.po ${mo}
    DEPENDS ${message_pot} ${PROJECT_SOURCE_DIR}/po/${lang}.po ${PROJECT_SOURCE_DIR}/scripts/check-catalogue.sh
    COMMENT "Checking and compiling the catalogue po/${lang}.po"
    VERBATIM)
  list(APPEND message_catalogues ${mo})
  # With tutor-course in switching-course-tutor, which tutor-web depends on.
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES COMPONENT tutor)
endforeach()
# Built with every program that speaks through them (add_dependencies in
# their folders), so a build of named targets has them too.
add_custom_target(message_catalogues ALL DEPENDS ${message_catalogues})
