// Reference counting and interface lookup shared by the COM objects of the xml area.
#pragma once

#include <atomic>
#include <utility>
#include <new>
#include <string_view>

#include "tlmwin/com.h"

namespace tlm::platform::xml {

/// The count of one COM object; the object deletes itself when the last reference goes.
class RefCount {
 public:
  virtual ~RefCount() = default;
  ULONG AddRefImpl() { return ++count_; }
  ULONG ReleaseImpl() {
    ULONG n = --count_;
    if (n == 0) delete this;
    return n;
  }

 private:
  std::atomic<ULONG> count_{1};
};

/// Answers `self` through `ppv` (with a new reference) when it is not null, E_NOINTERFACE else.
template <class Interface>
HRESULT Answer(Interface* self, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = self;
  if (!self) return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}

/// Defines AddRef and Release of a class derived from RefCount.
#define TLM_XML_REFCOUNT                                         \
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); } \
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

/// Runs a method body; exceptions become result codes, since none may leave a COM method.
template <class Body>
HRESULT Guarded(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

/// One counted reference to an interface, released at scope end.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(Interface* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComRef(const ComRef& o) : ComRef(o.p_) {}
  ComRef& operator=(const ComRef& o) {
    ComRef copy(o);
    std::swap(p_, copy.p_);
    return *this;
  }
  ~ComRef() {
    if (p_) p_->Release();
  }
  /// Takes a reference obtained for the caller (an out parameter's result).
  static ComRef Adopt(Interface* p) {
    ComRef r;
    r.p_ = p;
    return r;
  }
  Interface* Get() const { return p_; }
  Interface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  Interface* p_ = nullptr;
};

/// An owned BSTR, freed at scope end.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR b) : b_(b) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* Receive() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  BSTR Get() const { return b_; }
  BSTR Detach() {
    BSTR b = b_;
    b_ = nullptr;
    return b;
  }

 private:
  BSTR b_ = nullptr;
};

/// A new BSTR holding `text`, or null when memory is short.
BSTR AllocBstr(std::u16string_view text);
/// The text of a BSTR (empty for null).
std::u16string_view BstrView(BSTR b);
/// Fills `out` (already initialised) with a new VT_BSTR holding `text`; E_OUTOFMEMORY when memory
/// is short, `out` then left empty.
HRESULT StoreBstrVariant(VARIANT* out, std::u16string_view text);

/// Sets a flag from a Boolean property.
inline HRESULT SetFlag(bool& flag, VARIANT_BOOL v) {
  flag = v != VARIANT_FALSE;
  return S_OK;
}

}  // namespace tlm::platform::xml
