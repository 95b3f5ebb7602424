// CWideToUTF8: a CXString's characters as UTF-8 bytes, the buffer owned by the converter, and
// those bytes written to a print stream.
#pragma once

#include "CXString.h"
#include "tlmwin/xpsfilter.h"

class CWideToUTF8 {
 public:
  /// Keeps the pointer (not the text); a null string raises TalmoComException E_POINTER.
  explicit CWideToUTF8(CXString* text);
  CWideToUTF8(CWideToUTF8 const& other);
  CWideToUTF8& operator=(CWideToUTF8 const& other);
  virtual ~CWideToUTF8();

  /// The bytes of the whole string (no terminating zero), owned by the converter until the next
  /// call; E_FAIL for an empty string or a failed conversion.
  HRESULT GetBuffer(void** bytes, unsigned long* count);
  HRESULT WriteToPrintStream(IPrintWriteStream* stream);
  static HRESULT WriteToPrintStream(CXString* text, IPrintWriteStream* stream);

 private:
  void FreeBuffer();

  CXString* m_text;
  char* m_buffer = nullptr;
};
