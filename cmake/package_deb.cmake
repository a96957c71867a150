# The Debian packages: `cpack -G DEB` in the build folder makes one package
# of each install component (cmake/install_rules.cmake), with /usr as the
# prefix, from this one build:
#   switching-course-tutor_<version>_<arch>.deb   tutor, tutor-course, the course
#   switching-course-labs_<version>_<arch>.deb    pathlab, scanlab
#   switching-course-web_<version>_<arch>.deb     tutor-web and its service
#   switching-course_<version>_all.deb            all three
# Every file name starts with "switching-course", so
# `apt install ./switching-course*_<version>_*.deb` hands apt all four at
# once: apt takes the parts the metapackage depends on only from its command
# line, as none of them is in an archive. dpkg-shlibdeps finds the shared
# libraries each package's programs link; the packages name each other at
# the same version.
#
# CPack's components rather than a debian/ folder with debhelper: the
# packages come from the build that the tests ran, in seconds, with no
# second build of everything; `cmake --install` keeps working as it is. The
# maintainer scripts that debhelper would write are in tutor-web/package/.
set(PACKAGE_MAINTAINER "Switching course authors <switching-course@example.org>"
  CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the course's authors")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${PACKAGE_COMPONENTS})
# Maintainer scripts and control files keep the modes Debian asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(same_version "(= ${PROJECT_VERSION})")
foreach(component ${PACKAGE_COMPONENTS})
  component_package(${component} package)
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${package})
endforeach()

# The descriptions: the summary line, then the long description.
set(CPACK_DEBIAN_TUTOR_DESCRIPTION
"teaching system tutor and teacher's tools of a course on digital switching
tutor is a text-screen teaching system for an 80x25 UTF-8 terminal (also
over SSH): students sign in, answer the free-text questions of a lesson and
get a grade, and every run leaves a results file; behind a password the
teacher writes lessons, sees a grade table and reads or deletes results.
tutor-course holds the teacher's command-line tools: a lesson checker,
UTF-8 import and export, grades as CSV and reports on recorded answers.

This package also holds the sample course (code page 866 text with CR LF
line ends) and the guides. It needs no graphical display: a server, a lab
PC and a student's own machine all want it. The graphical laboratories
pathlab and scanlab are in switching-course-labs, the browser server
tutor-web in switching-course-web.")

set(CPACK_DEBIAN_LABS_PACKAGE_DEPENDS "${PACKAGE_NAME}-tutor ${same_version}")
set(CPACK_DEBIAN_LABS_DESCRIPTION
"graphical laboratories pathlab and scanlab of a course on digital switching
pathlab (path search in a two-stage switching field) and scanlab
(scanning subscriber lines) are the graphical laboratory exercises of a
course on digital switching, in a 640x480 window, with menu entries and
icons. They are for a lab PC or a student's own machine with a desktop;
tutor and tutor-course are in switching-course-tutor, and tutor-web (in
switching-course-web) serves both labs to a browser tab.")

# adduser | systemd-sysusers: postinst makes the service's user with
# whichever of the two is there. tutor-web runs libwebsockets on its libuv
# event loop, a plugin the library loads at run time: dpkg-shlibdeps cannot
# see it.
set(CPACK_DEBIAN_WEB_PACKAGE_DEPENDS
  "${PACKAGE_NAME}-tutor ${same_version}, adduser | systemd-sysusers, libwebsockets-evlib-uv")
set(CPACK_DEBIAN_WEB_DESCRIPTION
"tutor-web: teaching system and laboratories in a browser tab, as a service
tutor-web gives every browser tab its own tutor (the teaching system of
switching-course-tutor) on a pseudo-terminal in a course folder, and serves
the graphical laboratories pathlab and scanlab as browser pages. A systemd
unit runs it as the system user tutor-web, one instance per course folder,
enabled by the admin; nothing starts on installation.

This is the package of a server; it pulls in no graphical desktop.")
set(CPACK_DEBIAN_WEB_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/tutor-web/package/postinst
  ${PROJECT_SOURCE_DIR}/tutor-web/package/prerm
  ${PROJECT_SOURCE_DIR}/tutor-web/package/postrm)

# The other three packages keep nothing to purge; their postrm
# (cmake/deb/postrm) only keeps them in dpkg's list until `apt purge`.
foreach(component tutor labs meta)
  string(TOUPPER ${component} C)
  component_package(${component} package)
  set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/deb/postrm)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lintian/${package} CONTENT
"# The postrm does nothing on purpose: it keeps the removed package in
# dpkg's list, so that `apt purge` after `apt remove` finds it.
${package}: maintainer-script-empty [postrm]
")
  install(FILES ${CMAKE_BINARY_DIR}/lintian/${package} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    COMPONENT ${component})
endforeach()

set(CPACK_DEBIAN_META_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_META_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_META_PACKAGE_DEPENDS
  "${PACKAGE_NAME}-tutor ${same_version}, ${PACKAGE_NAME}-labs ${same_version}, ${PACKAGE_NAME}-web ${same_version}")
set(CPACK_DEBIAN_META_DESCRIPTION
"teaching system and laboratories for a course on digital switching
This metapackage installs the whole teaching package of a course on
digital switching: the teaching system tutor and the teacher's tools
tutor-course (switching-course-tutor), the graphical laboratories pathlab
and scanlab (switching-course-labs) and tutor-web, tutor and the labs in a
browser tab (switching-course-web).")

include(CPack)
