# Small helpers so that each folder's sources are picked up without editing a list.

# torvik_library(NAME DIR [DEPS...]): a static library of DIR/*.cpp except main.cpp.
function(torvik_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# torvik_program(NAME DIR [DEPS...]): DIR/main.cpp linked with DEPS, when main.cpp exists.
function(torvik_program name dir)
  if(EXISTS ${dir}/main.cpp)
    add_executable(${name} ${dir}/main.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
    # The run-time error report prints code offsets; keep the symbols for addr2line.
    target_link_options(${name} PRIVATE -rdynamic)
    torvik_static_link(${name})
  endif()
endfunction()

# torvik_static_link(TARGET): a program of ours is linked fully static, so that it starts
# without the dynamic loader mapping and relocating the C and C++ runtime (a delivery starts
# nine of them). It is position-independent all the same (-static-pie): the kernel loads it at
# a random address, and it relocates itself before main; the run-time error report prints the
# call's offset from the load address, which is what addr2line reads. The sanitizers need
# their shared runtime, in the sanitizer build and in the fuzzing build alike.
if(TORVIK_STATIC AND NOT TORVIK_SANITIZE AND NOT TORVIK_FUZZ)
  set(TORVIK_LINKS_STATIC ON)
else()
  set(TORVIK_LINKS_STATIC OFF)
endif()
function(torvik_static_link name)
  if(TORVIK_LINKS_STATIC)
    target_link_options(${name} PRIVATE -static-pie)
  endif()
endfunction()

# torvik_test(NAME DIR [DEPS...]): one GoogleTest program of DIR/*.cpp, its tests discovered,
# with the seams of tests/seams (the fault table, the exit hook, TORVIK_CLOCK and the like)
# that the shipped programs leave out.
function(torvik_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} torvik_test_seams torvik_console_seams
      torvik_flaglist_seams GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
      TORVIK_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
      TORVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Beside, not among, the programs of build/bin: those carry no test seam.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    # Every test has a time limit, generous but finite, so that a hang fails the run instead of
    # stalling it. A suite named Stress is a stress test: labelled `stress` (ctest -L stress
    # runs it alone, ctest -LE stress skips it) and given longer.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
      TEST_FILTER "-Stress.*" PROPERTIES TIMEOUT 120)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
      TEST_FILTER "Stress.*" PROPERTIES TIMEOUT 600 LABELS stress)
  endif()
endfunction()
