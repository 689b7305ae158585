# Warnings are errors for the project's own code (applied per target, so
# third-party headers included as SYSTEM are not affected).
function(zib_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
    -Wconversion -Wno-sign-conversion -Wdouble-promotion -Wformat=2
    # Errors with gcc, the compiler of the build; clang (the fuzz tree) warns only.
    $<$<CXX_COMPILER_ID:GNU>:-Werror>)
endfunction()

# A test executable: links GoogleTest and registers its cases with CTest.
function(zib_test name)
  cmake_parse_arguments(ARG "THREADED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zib_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Helpers shared by the tests of every subsystem (temporary folders…).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # THREADED: the test runs code on several threads (the link, the cycle);
  # the ThreadSanitizer build builds and runs exactly these (label
  # "threaded", target zib_threaded_tests).
  set(labels "")
  if(ARG_THREADED)
    set(labels threaded)
    if(NOT TARGET zib_threaded_tests)
      add_custom_target(zib_threaded_tests)
    endif()
    add_dependencies(zib_threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# A benchmark executable.
function(zib_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zib_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
