# Crypt area: data protection (CryptProtectData/CryptUnprotectData) over OpenSSL AES-256-GCM.
find_package(OpenSSL REQUIRED)
tlm_platform_area(crypt SOURCES DataProtection.cpp KeyFile.cpp SealedBlob.cpp TESTS DataProtectionTests.cpp)
target_link_libraries(tlmplatform PRIVATE OpenSSL::Crypto)
