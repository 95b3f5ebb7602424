// ReadableTypeName: demangling of run-time type names.
#include "ReadableTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

CXString ReadableTypeName(std::type_info const& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  &std::free);
  return CXString(status == 0 && readable ? readable.get() : type.name());
}
