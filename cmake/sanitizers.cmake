# Checked builds, each in its own build folder (see the Makefile):
#
#   -DMESK_SANITIZE=ON  AddressSanitizer (with LeakSanitizer) and
#                       UndefinedBehaviorSanitizer on every target; any
#                       undefined behaviour ends the program (`make sanitize`).
#                       The standard library's own checks are on too: an
#                       empty optional read or an index past a vector's end
#                       stops the program at once.
#   -DMESK_FUZZ=ON      clang only: the same sanitizers plus coverage
#                       instrumentation, and every mesk_fuzz target linked
#                       with libFuzzer (`make fuzz`).

option(MESK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MESK_FUZZ "Link the fuzz targets with libFuzzer (clang only)" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  # Older clang reports an old __cpp_concepts, so libstdc++ hides std::expected,
  # and it rejects float template arguments.
  message(FATAL_ERROR "MESK needs clang 19 or newer (found ${CMAKE_CXX_COMPILER_VERSION}); "
                      "scripts/install-deps installs clang-19")
endif()

if(MESK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MESK_FUZZ needs clang (libFuzzer): configure with CC=clang-19 CXX=clang++-19")
endif()

if(MESK_SANITIZE OR MESK_FUZZ)
  # -O1 and line tables only: the usual trade for sanitizers, and about half
  # the compile time of -O2 with full debug information.
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
  set(MESK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
  add_compile_options(${MESK_SANITIZER_FLAGS})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${MESK_SANITIZER_FLAGS})
endif()

if(MESK_FUZZ)
  # Coverage for libFuzzer in every object; only the fuzz programs link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
