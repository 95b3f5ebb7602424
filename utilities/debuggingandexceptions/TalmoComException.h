// TalmoComException: a failed COM call, with the result code it returned.
#pragma once

#include "CXString.h"
#include "ExecutionContextStack.h"
#include "TalmoException.h"

/// A failed COM call. Its type code is "071:000" whatever the result code.
class TalmoComException : public TalmoException {
 public:
  TalmoComException(CXString const& message, CXString const& file, int line, CXString const& function,
                    ExecutionContextStack const* stack, long result);
  TalmoComException(TalmoComException const& other);
  ~TalmoComException() override;

  /// The COM result code carried.
  long GetHresult() const;
  CXString GetExceptionTypeByNumericCode() const override;

  /// "COM Error HRESULT = 0x%x (%s)." with the code and the platform's text for it.
  static CXString GetAdditionalExceptionDescription(TalmoComException const* exception);

 private:
  HRESULT m_result;
};

/// A new TalmoComException made like its constructor.
TalmoComException GetTalmoComException(CXString const& message, CXString const& file, int line,
                                       CXString const& function, ExecutionContextStack const* stack, long result);
