// DataEncrypter: seals and unseals the values the driver stores for the user with the system's
// data protection, and the reversible "Simple1" scrambling of short texts.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"

/// Sealing is bound to the current user and to the system's entropy (DataProtectionSettings);
/// the description "QRT" travels with every blob. Secrets (passcodes, accounting values) go
/// only through the sealed form. The scrambling hides text from casual reading and protects
/// nothing.
class DataEncrypter {
 public:
  /// The entropy is a process-wide constant, so no instance is needed for the static operations;
  /// making one on the stack around them, as callers do, is harmless.
  DataEncrypter();
  virtual ~DataEncrypter();

  /// The sealed blob of the bytes; ExceptionDataEncrypterFailure when the system refuses.
  static ByteBuffer EncryptBytes(ByteBuffer const& bytes);
  /// The plain bytes of a sealed blob; ExceptionDataEncrypterFailure for damaged data, another
  /// user or another entropy.
  static ByteBuffer DecryptBytes(ByteBuffer const& sealed);
  /// EncryptBytes of the string's UTF-16 bytes without terminator.
  static ByteBuffer EncryptString(CXString const& text);
  /// DecryptBytes read as UTF-16 text.
  static CXString DecryptString(ByteBuffer const& sealed);

  /// One byte per character: its low byte XOR the key of its position. Texts longer than the key
  /// table (30 characters) are refused with ExceptionInvalidArgument.
  static ByteBuffer EncryptStringWithTalmoSimple1(CXString const& text);
  /// The same operation (the scrambling is its own inverse) on a string whose characters carry
  /// the scrambled bytes.
  static ByteBuffer DecryptStringWithTalmoSimple1(CXString const& text);
};
