# Included by tests/CMakeLists.txt after door_tests is declared: the door's tests run the real
# flagdoor, flagmgr (the stress and kill tests, on a pty: forkpty), doscmd and pkzip, and the
# no-heap test runs a test build of the door that counts its allocations.
foreach(program flagdoor flagmgr doscmd pkzip)
  if(TARGET ${program})
    add_dependencies(door_tests ${program})
  endif()
endforeach()
target_link_libraries(door_tests PRIVATE util)
# The kill sweep and the door's program tests run the test builds of tests/seams.
add_dependencies(door_tests flagdoor_with_seams flagmgr_with_seams)
target_compile_definitions(door_tests PRIVATE
  TORVIK_SEAMS_DIR="$<TARGET_FILE_DIR:flagdoor_with_seams>")

# flagdoor_counted: the door's own main and libraries, linked as flagdoor is, with the counter
# of tests/door/alloc_counter put in front of main, tzset and the allocation functions.
if(NOT TORVIK_SANITIZE)
  add_executable(flagdoor_counted ${PROJECT_SOURCE_DIR}/door/main.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/alloc_counter/alloc_counter.cpp)
  target_link_libraries(flagdoor_counted PRIVATE torvik_door)
  set(wrapped main tzset malloc calloc realloc memalign aligned_alloc posix_memalign valloc)
  list(TRANSFORM wrapped PREPEND "LINKER:--wrap=")
  target_link_options(flagdoor_counted PRIVATE -rdynamic ${wrapped})
  torvik_static_link(flagdoor_counted)
  set_target_properties(flagdoor_counted PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_dependencies(door_tests flagdoor_counted)
  target_compile_definitions(door_tests PRIVATE TORVIK_COUNTED_DOOR="$<TARGET_FILE:flagdoor_counted>")
endif()
