# Included by tests/CMakeLists.txt after door_tests is declared: the door's tests run the real
# flagdoor, flagmgr (the stress and kill tests, on a pty: forkpty), doscmd and pkzip, and the
# no-heap test preloads an allocation counter into the door.
foreach(program flagdoor flagmgr doscmd pkzip)
  if(TARGET ${program})
    add_dependencies(door_tests ${program})
  endif()
endforeach()
target_link_libraries(door_tests PRIVATE util)

if(NOT TORVIK_SANITIZE)
  add_library(door_alloc_counter SHARED ${CMAKE_CURRENT_LIST_DIR}/alloc_counter/alloc_counter.cpp)
  target_link_libraries(door_alloc_counter PRIVATE dl)
  add_dependencies(door_tests door_alloc_counter)
  target_compile_definitions(door_tests PRIVATE
    TORVIK_ALLOC_COUNTER="$<TARGET_FILE:door_alloc_counter>")
endif()
