# The Debian package: `cpack -G DEB` in the build folder gives
# switching-course_<version>_<arch>.deb holding everything `cmake --install`
# installs, with /usr as its prefix. dpkg-shlibdeps finds the Depends.
set(PACKAGE_MAINTAINER "Switching course authors <switching-course@localhost>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the course's authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching system and laboratories for a course on digital switching")
# The long description; CPack puts the summary line before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"tutor is a text-screen teaching system for an 80x25 UTF-8 terminal (also
over SSH): students sign in, answer the free-text questions of a lesson and
get a grade, and every run leaves a results file; behind a password the
teacher writes lessons, sees a grade table and reads or deletes results.

pathlab (path search in a two-stage switching field) and scanlab (scanning
subscriber lines) are graphical laboratory exercises in a 640x480 window.

A sample course is included; its data files are code page 866 text with
CR LF line ends.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tutor-web runs libwebsockets on its libuv event loop, a plugin the library
# loads at run time: dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebsockets-evlib-uv")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# One package from every install rule, whatever the component.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
