# Shared build helpers: warnings, sanitizers, tests, benchmarks and fuzzers.

set(CORV_WARNINGS -Wall -Wextra)

if(CORV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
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

if(CORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# corv_library(<name> <STATIC|INTERFACE> SOURCES ... LIBS ...)
function(corv_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  if(kind STREQUAL "INTERFACE")
    target_link_libraries(${name} INTERFACE ${ARG_LIBS} ${ARG_PUBLIC_LIBS})
  else()
    target_compile_options(${name} PRIVATE ${CORV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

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
  target_compile_options(${name} PRIVATE ${CORV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Tests find the source and build trees through these macros; scripts they
  # start find the source tree in the environment.
  target_compile_definitions(${name} PRIVATE
    CORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CORV_BINARY_DIR="${CMAKE_BINARY_DIR}")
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
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300 ENVIRONMENT "CORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# corv_benchmark(<name> SOURCES ... LIBS ...): a Google Benchmark executable (built, never run by tests).
function(corv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${CORV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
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
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  add_dependencies(corv_fuzzers ${name})
endfunction()
