# Crypt area: data protection (CryptProtectData/CryptUnprotectData) over OpenSSL AES-256-GCM.
find_package(OpenSSL REQUIRED)
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataProtection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SealedBlob.cpp)
target_link_libraries(tlmplatform PRIVATE OpenSSL::Crypto)
tlm_test(platform_crypt_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DataProtectionTests.cpp
  LIBS tlmplatform tlmplatform_testing)
