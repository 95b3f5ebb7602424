// iconv descriptors owned by RAII objects and kept per thread, one for each conversion in use.
#pragma once

#include <iconv.h>

#include <string>

namespace tlm::platform::text {

/// One iconv conversion descriptor; closed with the object.
class IconvDescriptor {
 public:
  IconvDescriptor(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvDescriptor() {
    if (Valid()) iconv_close(cd_);
  }
  IconvDescriptor(const IconvDescriptor&) = delete;
  IconvDescriptor& operator=(const IconvDescriptor&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  /// The descriptor, its shift state reset for a new text.
  iconv_t Fresh() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

/// The calling thread's descriptor from `from` to `to`, opened on first use; null when iconv
/// does not know the pair. Valid until the thread ends.
IconvDescriptor* ThreadIconv(const std::string& to, const std::string& from);

}  // namespace tlm::platform::text
