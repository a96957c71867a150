# What `cmake --install` puts where (GNUInstallDirs), and the lab icons.
# The programs install themselves from their own folders with
# install(TARGETS ... RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}); this file
# adds the shared data, the documents, the man pages and the desktop entries.
set(PACKAGE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${PACKAGE_NAME})
set(PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PACKAGE_NAME})

# The sample course: tutor --new-course copies it and pathlab falls back on
# its zaklep.bmp. Results files and the editor's work file, left by a run of
# tutor in the source folder, are not part of it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/course/ DESTINATION ${PACKAGE_DATA_DIR}/course
  PATTERN "OT*.stu" EXCLUDE PATTERN "OT*.STU" EXCLUDE PATTERN "GOS.ISP" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/copyright
  DESTINATION ${PACKAGE_DOC_DIR})
# The picture of a lesson report that tutor-course(1) points to.
install(FILES ${PROJECT_SOURCE_DIR}/docs/report.png DESTINATION ${PACKAGE_DOC_DIR})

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

gzip_for_install(${PROJECT_SOURCE_DIR}/docs/changelog doc changelog_gz)
install(FILES ${changelog_gz} DESTINATION ${PACKAGE_DOC_DIR})
# Every page in docs/man, so each program's page is picked up once written.
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(man_outputs)
foreach(page ${man_pages})
  gzip_for_install(${page} man out)
  list(APPEND man_outputs ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs} ${changelog_gz})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB desktop_entries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/desktop/*.desktop)
install(FILES ${desktop_entries} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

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
    install(FILES ${dir}/${lab}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
  endforeach()
  add_custom_target(${lab}_icons ALL DEPENDS ${outputs})
endfunction()

# The labs' pages for a browser tab, when this build made them
# (cmake/web_labs.cmake: only with emscripten installed).
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/${PACKAGE_NAME}/web/labs OPTIONAL
  DESTINATION ${PACKAGE_DATA_DIR}/web)
