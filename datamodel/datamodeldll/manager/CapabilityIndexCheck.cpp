// CapabilityIndexCheck: the throw of an index past the end of a capability view.
#include "CapabilityIndexCheck.h"

#include "ExceptionClasses.h"
#include "TalmoThrow.h"

void CapabilityIndexCheck::Check(std::size_t index, std::size_t count, WCHAR const* source, int line,
                                 WCHAR const* function) {
  if (index < count) return;
  TalmoThrowSite::Throw(u"ExceptionIndexOutOfBounds", &GetExceptionIndexOutOfBounds, source, line, function,
                        [] { return CXString(); });
}
