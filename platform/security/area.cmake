# Security area: SIDs, account lookups over NSS, access tokens, impersonation, privileges, user
# names, security descriptors and handle duplication.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AccountLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandleDuplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Impersonation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecurityDescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SidBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TokenApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserName.cpp)
tlm_test(platform_security_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SidTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/AccountTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/TokenTests.cpp
  LIBS tlmplatform tlmplatform_testing)
