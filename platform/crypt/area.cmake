# Crypt area: data protection (CryptProtectData/CryptUnprotectData) over OpenSSL AES-256-GCM, in
# libtlmplatform_crypt.so; the layer's calls forward to it.
find_package(OpenSSL REQUIRED)
tlm_platform_area(crypt
  SOURCES DataProtectionCalls.cpp
  MODULE_SOURCES DataProtection.cpp KeyFile.cpp SealedBlob.cpp
  MODULE_LIBS OpenSSL::Crypto
  TESTS DataProtectionTests.cpp)
