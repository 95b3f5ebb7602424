// ComInterfacePtr: the owner of one counted COM interface pointer (RAII over AddRef/Release).
#pragma once

#include <utility>

#include "tlmwin/com.h"

/// Holds one reference to a COM interface, released in the destructor.
template <class Interface>
class ComInterfacePtr {
 public:
  ComInterfacePtr() = default;
  /// Takes its own reference to `p`.
  explicit ComInterfacePtr(Interface* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComInterfacePtr(ComInterfacePtr const& other) : ComInterfacePtr(other.m_p) {}
  ComInterfacePtr(ComInterfacePtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ComInterfacePtr& operator=(ComInterfacePtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~ComInterfacePtr() { Reset(); }

  /// Takes over a reference the caller already holds (an out parameter's result).
  static ComInterfacePtr Adopt(Interface* p) {
    ComInterfacePtr result;
    result.m_p = p;
    return result;
  }
  void Reset() {
    if (m_p) std::exchange(m_p, nullptr)->Release();
  }
  /// The address of the empty pointer, for an out parameter.
  Interface** Receive() {
    Reset();
    return &m_p;
  }
  Interface* Get() const { return m_p; }
  Interface* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  /// Reference to the held pointer.
  Interface*& Ref() { return m_p; }

 private:
  Interface* m_p = nullptr;
};
