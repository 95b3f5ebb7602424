// tlmlibeay: the cryptographic library of the SNMP version 3 path (MD5, SHA-1, DES of the user
// security model), here OpenSSL's libcrypto under the name the network library loads.
#include <openssl/crypto.h>

extern "C" __attribute__((visibility("default"))) const char* TlmLibeayVersion() {
  return OpenSSL_version(OPENSSL_VERSION);
}
