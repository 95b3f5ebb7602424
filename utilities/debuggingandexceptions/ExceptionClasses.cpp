// The exception classes of the family: constructors, type codes and factories, defined from the
// table in ExceptionClasses.inc.
#include "ExceptionClasses.h"

#define TLM_EXCEPTION_CLASS(code, Name, Base)                                                                \
  Name::Name(CXString const& message, CXString const& file, int line, CXString const& function,            \
             ExecutionContextStack const* stack)                                                           \
      : Base(message, file, line, function, stack) {}                                                      \
  Name::Name(Name const& other) : Base(other) {}                                                           \
  CXString Name::GetExceptionTypeByNumericCode() const { return CXString(code); }                          \
  Name Get##Name(CXString const& message, CXString const& file, int line, CXString const& function,        \
                 ExecutionContextStack const* stack) {                                                     \
    return Name(message, file, line, function, stack);                                                     \
  }

#define TLM_ABSTRACT_EXCEPTION_CLASS(Name, Base)                                                             \
  Name::Name(CXString const& message, CXString const& file, int line, CXString const& function,            \
             ExecutionContextStack const* stack)                                                           \
      : Base(message, file, line, function, stack) {}                                                      \
  Name::Name(Name const& other) : Base(other) {}                                                           \
  Name::~Name() = default;

#include "ExceptionClasses.inc"
