// ComRef: the counted reference to a COM object that the print-ticket documents hold while a
// member runs, released on every way out (an exception included).
#pragma once

#include <utility>

template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(ComRef const&) = delete;
  ComRef& operator=(ComRef const&) = delete;
  ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      if (m_p) m_p->Release();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }
  ~ComRef() {
    if (m_p) m_p->Release();
  }
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  /// The slot for an out parameter; what it held is released first.
  T** Out() {
    if (m_p) m_p->Release();
    m_p = nullptr;
    return &m_p;
  }
  /// Hands the reference to the caller.
  T* Detach() { return std::exchange(m_p, nullptr); }

 private:
  T* m_p = nullptr;
};
