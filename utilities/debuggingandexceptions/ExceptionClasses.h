// The exception classes of the family with their type codes and factories, declared from the
// table in ExceptionClasses.inc. Catch by class, or by a base (ExceptionFile,
// ExceptionCommunicationsFailure, TalmoException, std::exception).
#pragma once

#include "CXString.h"
#include "ExecutionContextStack.h"
#include "TalmoException.h"

#define TLM_EXCEPTION_CLASS(code, Name, Base)                                                          \
  class Name : public Base {                                                                           \
   public:                                                                                             \
    Name(CXString const& message, CXString const& file, int line, CXString const& function,           \
         ExecutionContextStack const* stack);                                                          \
    Name(Name const& other);                                                                           \
    CXString GetExceptionTypeByNumericCode() const override;                                           \
  };                                                                                                   \
  /** A new Name made like its constructor; nothing else happens. */                                   \
  Name Get##Name(CXString const& message, CXString const& file, int line, CXString const& function,      \
                          ExecutionContextStack const* stack);

#define TLM_ABSTRACT_EXCEPTION_CLASS(Name, Base)                                                       \
  class Name : public Base {                                                                           \
   public:                                                                                             \
    Name(CXString const& message, CXString const& file, int line, CXString const& function,           \
         ExecutionContextStack const* stack);                                                          \
    Name(Name const& other);                                                                           \
    ~Name() override;                                                                                  \
  };

#include "ExceptionClasses.inc"

#undef TLM_EXCEPTION_CLASS
#undef TLM_ABSTRACT_EXCEPTION_CLASS
