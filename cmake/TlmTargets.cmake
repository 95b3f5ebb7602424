# Helpers that give every target of the project the same warnings, sanitizers and test wiring.

set(TLM_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# A library's calls to its own functions bind inside it (inline functions hidden, no interposition
# of a file's own functions, the rest bound at link time) and calls to other libraries go through
# their GOT entry without a PLT stub: fewer symbols for the loader to bind at start-up and no
# indirect calls between the functions of one library.
set(TLM_LINKAGE_FLAGS -fvisibility-inlines-hidden -fno-semantic-interposition -fno-plt)
set(TLM_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(TLM_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
set(TLM_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)

# Common compile options of one target.
function(tlm_target_defaults target)
  target_compile_options(${target} PRIVATE ${TLM_WARNINGS} ${TLM_LINKAGE_FLAGS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
  if(TLM_SANITIZE)
    target_compile_options(${target} PRIVATE ${TLM_SAN_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TLM_TSAN)
    target_compile_options(${target} PRIVATE ${TLM_TSAN_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(TLM_FUZZ)
    target_compile_options(${target} PRIVATE ${TLM_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tlm_soname(<variable> <library file>): the versioned name (SONAME) the loader knows `file` by, for
# code that opens an outside library at run time as the loader would have found it.
function(tlm_soname variable file)
  execute_process(COMMAND objdump -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^\n ]+)" soname "${headers}")
  if(failed OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot read the versioned name of ${file}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# tlm_dependency_order(<variable> <library file> [FILES]): the versioned names of the libraries
# `file` needs, directly or through others, each after the libraries it needs (the C library and
# the loader left out), as the loader's cache finds them. Opened in this order at run time, each
# library binds its references with a search list that starts at itself. With FILES, the file
# the cache names for each (the name where it names none), which opens without a search.
function(tlm_dependency_order variable file)
  # Without the loader's cache only the libraries `file` names itself are listed.
  find_program(TLM_LDCONFIG ldconfig PATHS /sbin /usr/sbin)
  set(cache)
  if(TLM_LDCONFIG)
    execute_process(COMMAND ${TLM_LDCONFIG} -p OUTPUT_VARIABLE cache)
  endif()
  string(REPLACE "\n" ";" cache_lines "${cache}")
  set(order)
  set(seen)
  # Depth first; a library is listed once all it needs is.
  function(tlm_visit path)
    execute_process(COMMAND objdump -p ${path} OUTPUT_VARIABLE headers)
    string(REGEX MATCHALL "NEEDED +[^\n ]+" needed "${headers}")
    foreach(entry ${needed})
      string(REGEX REPLACE "NEEDED +" "" name "${entry}")
      if(name IN_LIST seen OR name MATCHES "^(libc|ld-linux.*|libm|libpthread|libdl|librt)\\.so")
        continue()
      endif()
      list(APPEND seen ${name})
      set(found)
      foreach(line ${cache_lines})
        if(line MATCHES "^[ \t]+${name} \\(libc6,x86-64[^)]*\\) => (.+)$")
          set(found ${CMAKE_MATCH_1})
          break()
        endif()
      endforeach()
      if(found)
        tlm_visit(${found})
      endif()
      if(found AND want_files)
        list(APPEND order ${found})
      else()
        list(APPEND order ${name})
      endif()
    endforeach()
    set(seen ${seen} PARENT_SCOPE)
    set(order ${order} PARENT_SCOPE)
  endfunction()
  set(want_files OFF)
  if("FILES" IN_LIST ARGN)
    set(want_files ON)
  endif()
  tlm_visit(${file})
  set(${variable} ${order} PARENT_SCOPE)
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

# Test programs whose sources start threads carry the CTest label `threaded`; the ThreadSanitizer
# build runs those (target tlm_threaded_tests builds them). A program may name further labels.
set(TLM_THREAD_START_PATTERN "std::thread|std::jthread|std::async|CreateThread|_beginthreadex|pthread_create")
if(TLM_TESTS AND NOT TARGET tlm_threaded_tests)
  add_custom_target(tlm_threaded_tests)
endif()

# Whether one of `sources` starts a thread.
function(tlm_starts_threads out)
  set(found FALSE)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    if(NOT EXISTS ${source})
      continue()  # generated at build time
    endif()
    file(STRINGS ${source} hits REGEX "${TLM_THREAD_START_PATTERN}" LIMIT_COUNT 1)
    if(hits)
      set(found TRUE)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tlm_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s]): one GoogleTest program, its cases
# discovered when ctest runs.
function(tlm_test name)
  if(NOT TLM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:tlmplatform_testhome>)
  target_compile_definitions(${name} PRIVATE TLM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             TLM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(labels ${ARG_LABELS})
  tlm_starts_threads(threaded ${ARG_SOURCES})
  if(threaded)
    list(APPEND labels threaded)
  endif()
  if("threaded" IN_LIST labels)
    add_dependencies(tlm_threaded_tests ${name})
  endif()
  set(label_property)
  if(labels)
    list(REMOVE_DUPLICATES labels)
    set(label_property LABELS "${labels}")
  endif()
  # Suites named *Child are entry points that tests start in child processes; ctest skips them.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*Child.*"
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT "TLM_BIN_DIR=${PROJECT_BINARY_DIR}/bin" ${label_property})
endfunction()

# tlm_command_test(NAME name COMMAND program [argument...]): a test that runs a command (a program
# of ours, or a driver that starts one) with a home and a system root of its own in a fresh
# temporary folder (tools/own-home.sh); the test fails when the command leaves anything there.
find_program(TLM_BASH bash REQUIRED)
function(tlm_command_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tlm_command_test: NAME and COMMAND, and nothing else")
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${TLM_BASH} ${PROJECT_SOURCE_DIR}/tools/own-home.sh -- ${ARG_COMMAND})
  # Also where a pass is told by the output (PASS_REGULAR_EXPRESSION, which ignores the exit code).
  set_tests_properties(${ARG_NAME} PROPERTIES FAIL_REGULAR_EXPRESSION "own-home.sh: .* left these in its own home and root")
endfunction()

# tlm_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target (fuzz preset only).
function(tlm_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # What a fuzzer's inputs make the library write stays in a home of its own, never the user's root.
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:tlmplatform_testhome>)
endfunction()

# tlm_benchmark(name SOURCES ... LIBS ...)
function(tlm_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  tlm_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:tlmplatform_testhome>)
endfunction()

# tlm_module_folders(<library> <module>...): each module folder (below the project's root) adds its
# sources (*.cpp) to <library> and its folder to the library's public include path; its tests/
# folder becomes the program <module>_tests, and a sub-folder of tests/ with sources of its own a
# further program <module>_<folder>_tests, so that large modules keep their test programs small.
function(tlm_module_folders library)
  foreach(module ${ARGN})
    set(dir ${PROJECT_SOURCE_DIR}/${module})
    file(GLOB module_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(module_sources)
      target_sources(${library} PRIVATE ${module_sources})
    endif()
    target_include_directories(${library} PUBLIC ${dir})
    get_filename_component(module_name ${module} NAME)
    file(GLOB module_tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    if(module_tests)
      tlm_test(${module_name}_tests SOURCES ${module_tests} LIBS ${library} tlmplatform_testing)
    endif()
    file(GLOB test_groups LIST_DIRECTORIES true ${dir}/tests/*)
    foreach(group ${test_groups})
      file(GLOB group_tests CONFIGURE_DEPENDS ${group}/*.cpp)
      if(IS_DIRECTORY ${group} AND group_tests)
        get_filename_component(group_name ${group} NAME)
        tlm_test(${module_name}_${group_name}_tests SOURCES ${group_tests} LIBS ${library} tlmplatform_testing)
        if(TARGET ${module_name}_${group_name}_tests)
          target_include_directories(${module_name}_${group_name}_tests PRIVATE ${dir}/tests)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
