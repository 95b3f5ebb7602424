// DriverVersion: the version of the driver that wrote persistent data, four 16-bit
// words with a byte form, a two-long form, ordering and display texts.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// Four unsigned 16-bit words, most significant first.
class DriverVersion {
 public:
  DriverVersion() = default;
  DriverVersion(WORD w0, WORD w1, WORD w2, WORD w3) : m_words{w0, w1, w2, w3} {}
  /// From the file-version pair: high = w0 * 65536 + w1, low = w2 * 65536 + w3.
  DriverVersion(DWORD high, DWORD low);
  DriverVersion(DriverVersion const&) = default;
  DriverVersion& operator=(DriverVersion const&) = default;

  /// The four words, and the file-version pair.
  void GetWordComponents(WORD& w0, WORD& w1, WORD& w2, WORD& w3) const;
  void GetLongComponents(DWORD& high, DWORD& low) const;
  /// The 8-byte form: the four words, each least significant byte first.
  ByteBuffer GetVersionAsByteBuffer() const;
  /// Reads the 8-byte form from a cursor; fewer than 8 bytes left raise
  /// ExceptionNotEnoughBytesForDesiredDataType with the cursor unchanged.
  static DriverVersion WalkBufferToGetDriverVersion(unsigned char*& position, unsigned int& remaining);

  /// All four words equal.
  bool operator==(DriverVersion const& other) const;
  bool operator!=(DriverVersion const& other) const { return !(*this == other); }
  /// The words compared in order; the first difference decides.
  bool operator<(DriverVersion const& other) const;

  /// "0.5.17.30.11.0.0" for 5.1730.1100.0: w0 / 1000, w0 % 1000, then w1, w2 by 100, and w3 / 100.
  CXString GetVersionDisplayString() const;
  /// The display string followed by the words in decimal and hexadecimal.
  CXString GetDumpDisplayString() const;

 private:
  WORD m_words[4] = {0, 0, 0, 0};
};
