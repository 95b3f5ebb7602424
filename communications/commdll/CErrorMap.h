// SXError, CErrorMap and CErrorBase: the last error code of each thread of the SNMP stack.
#pragma once

#include "CTalmoVector.h"
#include "CriticalResource.h"
#include "tlmwin/types.h"

/// The network library's codes beside the platform's socket errors.
enum : DWORD {
  TLM_SNMP_ERROR_PARSE = 14000,        ///< an answer cannot be decoded
  TLM_SNMP_ERROR_BUILD = 14002,        ///< a request message cannot be built
  TLM_SNMP_ERROR_NOT_IPV4 = 14003,     ///< a text given as an IPv4 address is not one
  TLM_SNMP_ERROR_NO_SOCKET = 14004,    ///< a socket operation on a socket never created
  TLM_SNMP_ERROR_TIMEOUT = 14005,      ///< no answer within the mediator's wait
};

/// An error code and its text, handed out by value.
struct SXError {
  DWORD code;
  WCHAR text[260];
};

/// The process-wide table of each thread's last code. Reading a code clears it, so a code is
/// handed out once; threads never see each other's codes.
class CErrorMap {
 public:
  /// The one instance, made on first use and kept while the library is loaded.
  static CErrorMap* GetInstance();
  /// Stores `code` as the calling thread's last code.
  void SetErrorCode(DWORD code);
  /// Hands out the calling thread's last code (0 when none) with the system's text for it, and
  /// clears it.
  void GetErrorObj(SXError& error);

  static CErrorMap* m_pErrorMap;
  static CriticalResource m_TalmoCriticalSection;

 private:
  CErrorMap() = default;
  /// With the lock held: false when the thread has no code or 0; else the code, cleared.
  bool GetErrorCode(DWORD& code);

  CTalmoMap<DWORD, DWORD> m_threadCodes;
};

/// A base that records the platform's last error into the table.
class CErrorBase {
 public:
  virtual ~CErrorBase() = default;
  /// Stores GetLastError() as the thread's code and returns it.
  DWORD SetCode();
};
