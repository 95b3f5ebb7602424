# Helpers that give every target of the project the same warnings, sanitizers and test wiring.

set(TLM_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
set(TLM_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(TLM_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)

# Common compile options of one target.
function(tlm_target_defaults target)
  target_compile_options(${target} PRIVATE ${TLM_WARNINGS})
  if(TLM_SANITIZE)
    target_compile_options(${target} PRIVATE ${TLM_SAN_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TLM_FUZZ)
    target_compile_options(${target} PRIVATE ${TLM_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tlm_library(name SHARED|MODULE SOURCES ... LIBS ...)
function(tlm_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# tlm_test(name SOURCES ... LIBS ...): one GoogleTest program, its cases discovered when ctest runs.
function(tlm_test name)
  if(NOT TLM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TLM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             TLM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Suites named *Child are entry points that tests start in child processes; ctest skips them.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*Child.*"
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT "TLM_BIN_DIR=${PROJECT_BINARY_DIR}/bin")
endfunction()

# tlm_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target (fuzz preset only).
function(tlm_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# tlm_benchmark(name SOURCES ... LIBS ...)
function(tlm_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
