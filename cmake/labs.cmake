# The list of labs from labs.txt at the top of the tree: LABS (the names in
# their order) and LAB_TITLE_<name> (the title of its browser page). Lines
# starting with # and empty lines are left out.
function(read_labs_list file)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(labs)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z][a-z0-9-]*)[ \t]+(.+)$")
      message(FATAL_ERROR "${file}: '${line}' is not a lab's name and title")
    endif()
    list(APPEND labs ${CMAKE_MATCH_1})
    set(LAB_TITLE_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  endforeach()
  set(LABS ${labs} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()
