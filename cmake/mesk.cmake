# Helpers shared by every component's CMakeLists.txt.
#
#   mesk_library(mesk-foo SOURCES src/a.cpp ... DEPS mesk-support ... PRIVATE_DEPS ...)
#     A static library whose public headers live in include/mesk/foo/.
#   mesk_tests(mesk-foo SOURCES tests/a_test.cpp ... DEPS ...)
#     One GoogleTest program, mesk-foo-tests, registered with CTest test by test.
#     Tests run with their working directory set to the component folder, and
#     MESK_TEST_DATA_DIR points at its tests/data folder.

include(${CMAKE_CURRENT_LIST_DIR}/sanitizers.cmake)

function(mesk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The entry points of the test and fuzz programs are compiled once and linked
# into each program; what differs between test programs, the environment they
# set, is a one-line source of their own.
if(MESK_BUILD_TESTS)
  add_library(mesk-test-main OBJECT ${PROJECT_SOURCE_DIR}/mesk-support/testing/test_main.cpp)
  target_link_libraries(mesk-test-main PRIVATE GTest::gtest)
  if(NOT MESK_FUZZ)
    add_library(mesk-fuzz-main OBJECT ${PROJECT_SOURCE_DIR}/mesk-support/fuzz/fuzz_main.cpp)
  endif()
endif()

#   mesk_test_main(exe "NAME=value|NAME=value")
#     Links the shared test entry point into `exe`, which sets that environment
#     ("%p" in a value becomes the process id) before any test runs.
function(mesk_test_main exe environment)
  string(REPLACE "\\" "\\\\" text "${environment}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${exe}-environment.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
       "extern const char* const mesk_test_environment;\nconst char* const mesk_test_environment = \"@text@\";\n"
       @ONLY)
  target_sources(${exe} PRIVATE ${source} $<TARGET_OBJECTS:mesk-test-main>)
endfunction()

function(mesk_tests name)
  if(NOT MESK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  set(exe ${name}-tests)
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gmock)
  # Shared test helpers: #include "save_checks.hpp".
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/mesk-support/testing)
  # The test program sets its environment itself (see test_main.cpp): CTest
  # list properties do not survive test discovery intact.
  string(JOIN "|" test_env "MESK_LOG=off" ${ARG_ENVIRONMENT})
  mesk_test_main(${exe} "${test_env}")
  target_compile_definitions(${exe} PRIVATE MESK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# A fuzz target: one LLVMFuzzerTestOneInput over a corpus folder.
#
# In a normal build it is linked with fuzz_main.cpp, which replays the corpus
# and then runs a bounded, seeded mutation pass; CTest runs that, with
# MESK_FUZZ_REPLAY defined so the target keeps a small memory budget
# (fuzz_budget.hpp). Under clang with -DMESK_FUZZ=ON it is linked with
# libFuzzer instead, and `make fuzz` (scripts/run-fuzz) runs it coverage-guided
# for a set time. EDITOR_LIMITS marks a target that runs under the editor's own
# limits (a reader, a handler that runs a script): one input may honestly book
# the picture budget and take what the editor allows an open, and run-fuzz
# gives it that; the others are held to what their input's length allows.
# Every target is listed in <build>/fuzz-targets.txt as
# "name<TAB>corpus folder<TAB>editor|input".
file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "")
function(mesk_fuzz name)
  if(NOT MESK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "EDITOR_LIMITS" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(MESK_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # Replays the corpus only; the coverage-guided runs are `make fuzz`.
    add_test(NAME ${name} COMMAND ${name} -runs=0 ${ARG_CORPUS})
  else()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:mesk-fuzz-main>)
    target_compile_definitions(${name} PRIVATE MESK_FUZZ_REPLAY)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS} --iterations=20000)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/mesk-support/fuzz)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "MESK_LOG=off" TIMEOUT 1200)
  if(ARG_EDITOR_LIMITS)
    set(work editor)
  else()
    set(work input)
  endif()
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${name}\t${ARG_CORPUS}\t${work}\n")
endfunction()
