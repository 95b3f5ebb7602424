# Kernel area: synchronisation, threads, TLS, time, waits, mutexes, modules, processes, environment.
tlm_platform_area(kernel
  SOURCES AreaModule.cpp Calendar.cpp Clock.cpp CommandLine.cpp CriticalSection.cpp CurrentDirectory.cpp Environment.cpp
          Event.cpp LockFile.cpp Module.cpp Mutex.cpp NamedObjects.cpp NameSearch.cpp Process.cpp Thread.cpp
          ThreadDetach.cpp ThreadRecord.cpp TimeZone.cpp Tls.cpp UnloadGate.cpp Waitable.cpp
  TESTS SyncTests.cpp TimeTests.cpp WaitTests.cpp MutexTests.cpp ModuleTests.cpp ProcessTests.cpp
        EnvironmentTests.cpp AreaModuleTests.cpp)

if(TLM_TESTS)
  # A helper program the tests start (argument echo, exit codes, a mutex holder) and a small
  # library they load by name.
  add_executable(platform_kernel_helper ${CMAKE_CURRENT_LIST_DIR}/tests/KernelHelper.cpp)
  tlm_target_defaults(platform_kernel_helper)
  target_link_libraries(platform_kernel_helper PRIVATE tlmplatform)
  tlm_library(tlmkerneltestmod MODULE SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TestModule.cpp LIBS tlmplatform)

  # GetProcAddress on the program itself needs the program's symbols exported.
  set_target_properties(platform_kernel_tests PROPERTIES ENABLE_EXPORTS ON)
  # The area-module tests call into the heavy areas through the layer's own headers.
  target_include_directories(platform_kernel_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_dependencies(platform_kernel_tests platform_kernel_helper tlmkerneltestmod)
endif()
