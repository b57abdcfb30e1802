# Shared build helpers: warnings, sanitizers, tests, benchmarks and fuzzers.

# The product's libraries and programs build with CORV_WARNINGS, tests and benchmarks with
# CORV_TEST_WARNINGS. In CI (scripts/lib/build-env.sh turns CORV_WERROR on there) a warning
# in product code fails the build; a developer's own tree only shows it, so that a newer
# compiler's new warning does not stop their build.
set(CORV_TEST_WARNINGS -Wall -Wextra)
option(CORV_WERROR "Product code's warnings are errors" OFF)
set(CORV_WARNINGS ${CORV_TEST_WARNINGS})
if(CORV_WERROR)
  list(APPEND CORV_WARNINGS -Werror)
endif()

if(CORV_SANITIZE STREQUAL "address")
  # Without the vptr check: the settings window loads QtWebEngineCore, which is built
  # without RTTI, and its copies of the standard library's vtables (shared_ptr control
  # blocks among them) interpose ours, so every object made from them looked invalid.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(CORV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # g++ warns that TSan cannot model atomic_thread_fence, which Asio's headers use in
  # their fenced blocks: a warning about Asio, not about our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
elseif(NOT CORV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CORV_SANITIZE must be empty, address or thread")
endif()

# A sanitizer or fuzzing tree keeps what the sanitizers need: line tables, so that every
# report names the file and line, and enough optimisation that the tests run fast under
# them. Its debug sections are compressed (the symbolizers read them as they are). A
# sanitizer tree links the project's libraries as shared objects, so that each test
# carries only its own code instead of a copy of every library it uses. The fuzzing tree
# keeps them static: its undefined-behaviour checks include the type checks of virtual
# calls, and the window's core library refers to the type information of the onboarding
# host, a library built on it, which a shared core could not link.
if(CORV_SANITIZE OR CORV_FUZZ)
  set(CORV_SANITIZE_FLAGS "-O1 -g1" CACHE STRING "Optimisation and debug information of a sanitizer tree")
  separate_arguments(corv_sanitize_flags UNIX_COMMAND "${CORV_SANITIZE_FLAGS}")
  add_compile_options(${corv_sanitize_flags} -gz)
  add_link_options(-gz)
  # With the sanitizers' instrumentation g++ reports "may be used uninitialized" in the
  # standard library's headers (std::function inside <regex>); the normal tree keeps the check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(CORV_SANITIZE)
  set(corv_shared_default ON)
else()
  set(corv_shared_default OFF)
endif()
option(CORV_SHARED_LIBS "Build the project's libraries as shared objects" ${corv_shared_default})
if(CORV_SHARED_LIBS)
  # One folder holds them all; an installed program finds them beside it or, from
  # /usr/libexec/corvane, in /usr/lib/corvane.
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/../../lib/corvane")
endif()

# Undefined behaviour ends a fuzzer as a crash does. One check stays recoverable, only so
# that the run's suppressions file (scripts/ubsan-suppressions.txt, given by the fuzz
# tests' UBSAN_OPTIONS with halt_on_error) can silence the one report from a system
# header named there: a report of it elsewhere still ends the run.
if(CORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fsanitize-recover=pointer-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# corv_library(<name> <STATIC|INTERFACE> SOURCES ... LIBS ...)
# A STATIC library is a shared one where CORV_SHARED_LIBS is on.
function(corv_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(kind STREQUAL "STATIC" AND CORV_SHARED_LIBS)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  if(kind STREQUAL "SHARED")
    set_property(GLOBAL APPEND PROPERTY CORV_SHARED_LIBRARIES ${name})
  endif()
  if(kind STREQUAL "INTERFACE")
    target_link_libraries(${name} INTERFACE ${ARG_LIBS} ${ARG_PUBLIC_LIBS})
  else()
    target_compile_options(${name} PRIVATE ${CORV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# corv_whole_library(<name> <objects> [libs...]): an interface library that links every
# object of the library <objects>, whose objects register themselves with static
# initialisers that nothing else refers to (a linker would drop them from a plain static
# library); a shared <objects> is linked as it is.
function(corv_whole_library name objects)
  add_library(${name} INTERFACE)
  get_target_property(type ${objects} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${objects}>" ${ARGN})
  else()
    target_link_libraries(${name} INTERFACE ${objects} ${ARGN})
  endif()
endfunction()

# The source and build trees' paths, for the tests that read the sources or run what the
# build made (a file rewritten only when they change).
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/CorvTreePaths.h" CONTENT [[#pragma once
// Where this build's source and build trees are; written when the build is configured.
#define CORV_SOURCE_DIR "@CMAKE_SOURCE_DIR@"
#define CORV_BINARY_DIR "@CMAKE_BINARY_DIR@"
]] @ONLY)

# corv_test(<name> SOURCES ... LIBS ... [LABELS label] [TSAN])
# Builds a GoogleTest executable and registers its tests with CTest.
# LABELS names the tests' label; TSAN marks the tests to run under ThreadSanitizer too.
function(corv_test name)
  if(NOT CORV_BUILD_TESTS OR CORV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "TSAN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(CORV_SANITIZE STREQUAL "thread" AND NOT ARG_TSAN)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${CORV_TEST_WARNINGS})
  # Every child a test starts ends with it (testing/TiedChild.h); threads that ended on their
  # own are joined after the tests (testing/JoinSelfEndedThreads.cpp).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corv_tied_child corv_test_join GTest::gmock GTest::gtest_main)
  # Tests find the source and build trees through the macros of generated/CorvTreePaths.h
  # (written at configure time), which only the tests that need them include: a test object
  # that holds no tree's path is the same in every clone, and a compiler cache serves it to
  # a clone at another path. Scripts they start find the source tree in the environment.
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR})
  # gtest_discover_tests flattens list-valued properties, so every test carries
  # exactly one label: "tsan" for tests that also run under ThreadSanitizer,
  # else the first of LABELS, else "unit".
  if(ARG_TSAN)
    set(label tsan)
  elseif(ARG_LABELS)
    list(GET ARG_LABELS 0 label)
  else()
    set(label unit)
  endif()
  # A test's waits give up first (testing/Patience.h: minutes, longer in the slower tiers):
  # the time limit only stops a test that hangs outside them.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 900 ENVIRONMENT "CORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# corv_source_check(<name> CHECK <script> ON <folder> SELF_TEST <script> [READS_BUILD]): a
# check of the clone's sources, run on <folder> as the test <name> (skipped when it exits 77:
# the clone lacks what it reads), and the check's own test on made-up folders as
# <name>_check. Both in the normal tree only: the check reads sources (and, with
# READS_BUILD, this tree's records of them), so the other trees add nothing.
function(corv_source_check name)
  if(NOT CORV_BUILD_TESTS OR CORV_FUZZ OR CORV_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(ARG "READS_BUILD" "CHECK;ON;SELF_TEST" "" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # A check that reads this tree's records too (the headers each object read, each target's
  # links and sources) runs after the tree is built.
  set(build_records)
  if(ARG_READS_BUILD)
    set(build_records --build ${CMAKE_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND Python3::Interpreter ${ARG_CHECK} ${build_records} ${ARG_ON})
  add_test(NAME ${name}_check COMMAND Python3::Interpreter ${ARG_SELF_TEST} ${ARG_CHECK})
  set_tests_properties(${name} ${name}_check PROPERTIES LABELS unit TIMEOUT 180)
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# corv_layer_check(<name> CHECK <script> ON <folder> SELF_TEST <script> [READS_BUILD]): a
# source check (corv_source_check) that the folders under <folder> use one another in the
# order it knows.
function(corv_layer_check name)
  corv_source_check(${name} ${ARGN})
endfunction()

# corv_benchmark(<name> SOURCES ... LIBS ...): a Google Benchmark executable (built, never run by tests).
function(corv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${CORV_TEST_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corv_tied_child benchmark::benchmark_main)
  add_dependencies(corv_benchmarks ${name})
endfunction()

# corv_fuzzer(<name> SOURCES ... LIBS ... [SECONDS n] [MAX_LEN bytes]): a libFuzzer target, run briefly by CTest.
function(corv_fuzzer name)
  cmake_parse_arguments(ARG "" "SECONDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 15)
  endif()
  # File readers take inputs far beyond libFuzzer's default of 4096 bytes.
  set(max_len)
  if(ARG_MAX_LEN)
    set(max_len -max_len=${ARG_MAX_LEN})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  file(MAKE_DIRECTORY ${work})
  if(EXISTS ${corpus})
    set(dirs ${work} ${corpus})
  else()
    set(dirs ${work})
  endif()
  add_test(NAME fuzz.${name}
           COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=10 ${max_len} ${dirs})
  # The window's controls library is a shared library even in this static tree and carries
  # its own copy of the static libraries it is built from; a target linking them too has
  # each of their globals twice, alike. Only globals that differ between the two copies
  # (level 1) are reported as one-definition violations.
  # The suppressions file's path is quoted for the sanitizers' option parser (a clone's
  # path may hold a space).
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
                       ENVIRONMENT "ASAN_OPTIONS=detect_odr_violation=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions='${CMAKE_SOURCE_DIR}/scripts/ubsan-suppressions.txt'")
  add_dependencies(corv_fuzzers ${name})
endfunction()
