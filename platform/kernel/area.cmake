# Kernel area: synchronisation, threads, TLS, time, waits, mutexes, modules, processes, environment.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CriticalSection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurrentDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LockFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NameSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadDetach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeZone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Waitable.cpp)

if(TLM_TESTS)
  # A helper program the tests start (argument echo, exit codes, a mutex holder) and a small
  # library they load by name.
  add_executable(platform_kernel_helper ${CMAKE_CURRENT_LIST_DIR}/tests/KernelHelper.cpp)
  tlm_target_defaults(platform_kernel_helper)
  target_link_libraries(platform_kernel_helper PRIVATE tlmplatform)
  tlm_library(tlmkerneltestmod MODULE SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TestModule.cpp LIBS tlmplatform)

  tlm_test(platform_kernel_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/SyncTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/TimeTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/WaitTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/MutexTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/ModuleTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/ProcessTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/EnvironmentTests.cpp
    LIBS tlmplatform tlmplatform_testing)
  # GetProcAddress on the program itself needs the program's symbols exported.
  set_target_properties(platform_kernel_tests PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(platform_kernel_tests platform_kernel_helper tlmkerneltestmod)
endif()
