# What `cmake --install` puts where (GNUInstallDirs), and the lab icons.
# The programs install themselves from their own folders with
# install(TARGETS ... RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT c);
# this file adds the shared data, the documents, the man pages and the
# desktop entries.
#
# Every file belongs to one install component, and each component is one
# Debian package (cmake/package_deb.cmake), split as Debian splits a server
# from a desktop:
#   tutor  switching-course-tutor  tutor, tutor-course, the sample course,
#                                  the guides, man pages of section 5 and
#                                  message catalogues (no SDL, no libwebsockets)
#   labs   switching-course-labs   pathlab, scanlab, menu entries, icons (SDL)
#   web    switching-course-web    tutor-web, its unit and user, the page and
#                                  the labs' browser files (no SDL)
#   meta   switching-course        depends on the three, holds only its notes
# A rule that names no component (one added later, say a message catalogue)
# lands in tutor, the package every other one depends on.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tutor)
set(PACKAGE_COMPONENTS tutor labs web meta)
# component_package(component out_var): the Debian package of a component.
function(component_package component out_var)
  if(component STREQUAL "meta")
    set(${out_var} ${PACKAGE_NAME} PARENT_SCOPE)
  else()
    set(${out_var} ${PACKAGE_NAME}-${component} PARENT_SCOPE)
  endif()
endfunction()
# The programs of the labs and of the web package; every other man page
# (tutor's, tutor-course's, the course files' of section 5) is tutor's.
set(LABS_PROGRAMS ${LABS})
set(WEB_PROGRAMS tutor-web)
set(PACKAGE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${PACKAGE_NAME})
component_package(tutor tutor_package)
set(PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${tutor_package})

# The sample course: tutor --new-course copies it and pathlab falls back on
# its zaklep.bmp. Results files and the editor's work file, left by a run of
# tutor in the source folder, are not part of it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/course/ DESTINATION ${PACKAGE_DATA_DIR}/course COMPONENT tutor
  PATTERN "OT*.stu" EXCLUDE PATTERN "OT*.STU" EXCLUDE PATTERN "GOS.ISP" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${PACKAGE_DOC_DIR} COMPONENT tutor)
# The guides and the pictures they and the README show (tutor-course(1)
# points to report.png), in docs/ beside the README as in the source tree,
# so every relative link works in the installed copy too.
file(GLOB doc_guides CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${doc_guides} DESTINATION ${PACKAGE_DOC_DIR}/docs COMPONENT tutor)

# gzip_for_install(source folder out_var): the file compressed into
# build/<folder>/<name>.gz as Debian keeps man pages and changelogs (gzip -n:
# no name or time inside, so the package is the same from build to build).
function(gzip_for_install source folder out_var)
  get_filename_component(name ${source} NAME)
  set(out ${CMAKE_BINARY_DIR}/${folder}/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${folder}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${source} ${out}
    DEPENDS ${source}
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# Every package carries the copyright note and the changelog in a doc
# folder of its own name, as Debian asks of each package.
gzip_for_install(${PROJECT_SOURCE_DIR}/docs/changelog doc changelog_gz)
foreach(component ${PACKAGE_COMPONENTS})
  component_package(${component} package)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
# Every page in docs/man of sections 1 and 5, so each page is picked up once
# written; a program's page goes with the program's package.
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1 ${PROJECT_SOURCE_DIR}/docs/man/*.5)
set(man_outputs)
foreach(page ${man_pages})
  gzip_for_install(${page} man out)
  list(APPEND man_outputs ${out})
  get_filename_component(page_name ${page} NAME_WE)
  get_filename_component(page_section ${page} LAST_EXT)
  string(SUBSTRING ${page_section} 1 -1 page_section)
  set(component tutor)
  if(page_name IN_LIST LABS_PROGRAMS)
    set(component labs)
  elseif(page_name IN_LIST WEB_PROGRAMS)
    set(component web)
  endif()
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${page_section} COMPONENT ${component})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs} ${changelog_gz})
# One desktop entry per lab of labs.txt (the LabsList tests hold
# docs/desktop/ to the list).
set(desktop_entries)
foreach(lab IN LISTS LABS)
  list(APPEND desktop_entries ${PROJECT_SOURCE_DIR}/docs/desktop/${lab}.desktop)
endforeach()
install(FILES ${desktop_entries} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT labs)

# add_lab_icon(lab tool.cpp): the tool's draw_icon() draws the lab's 32x32
# icon with the graphics library (main() is platform/gfx/tools/icon_tool.cpp);
# it is written at 32, 64 and 128 pixels into
# build/icons/hicolor/<size>/apps/<lab>.png and installed from there.
set(LAB_ICON_SCALES 1 2 4)
function(add_lab_icon lab tool_source)
  add_executable(${lab}_make_icon ${tool_source} ${PROJECT_SOURCE_DIR}/platform/gfx/tools/icon_tool.cpp)
  target_link_libraries(${lab}_make_icon PRIVATE platform_gfx platform_base)
  set(outputs)
  foreach(scale ${LAB_ICON_SCALES})
    math(EXPR px "32 * ${scale}")
    set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${px}x${px}/apps)
    add_custom_command(
      OUTPUT ${dir}/${lab}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${lab}_make_icon ${dir}/${lab}.png ${scale}
      DEPENDS ${lab}_make_icon
      COMMENT "Drawing the ${px}x${px} icon of ${lab}"
      VERBATIM)
    list(APPEND outputs ${dir}/${lab}.png)
    install(FILES ${dir}/${lab}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps COMPONENT labs)
  endforeach()
  add_custom_target(${lab}_icons ALL DEPENDS ${outputs})
endfunction()

# The labs' pages for a browser tab, when this build made them
# (cmake/web_labs.cmake: only with emscripten installed).
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/${PACKAGE_NAME}/web/labs OPTIONAL
  DESTINATION ${PACKAGE_DATA_DIR}/web COMPONENT web)
