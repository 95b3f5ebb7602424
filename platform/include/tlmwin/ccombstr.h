// CComBSTR: the owned BSTR of the COM support classes (copy, append, hand-out), header only.
#pragma once

#include <new>
#include <string_view>
#include <utility>

#include "tlmwin/com.h"

/// Owns one BSTR (null stands for the empty string). Allocation failures throw std::bad_alloc,
/// as the support class does where it cannot return an HRESULT.
class CComBSTR {
 public:
  CComBSTR() = default;
  CComBSTR(const OLECHAR* text) : m_str(text ? Alloc(text, Length(text)) : nullptr) {}
  CComBSTR(std::u16string_view text) : m_str(Alloc(text.data(), text.size())) {}
  CComBSTR(const CComBSTR& other) : m_str(other.m_str ? Alloc(other.m_str, SysStringLen(other.m_str)) : nullptr) {}
  CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
  CComBSTR& operator=(CComBSTR other) noexcept {
    std::swap(m_str, other.m_str);
    return *this;
  }
  ~CComBSTR() { SysFreeString(m_str); }

  operator BSTR() const { return m_str; }
  /// The address of the owned string, for an out parameter; the string must be empty.
  BSTR* operator&() { return &m_str; }
  unsigned Length() const { return m_str ? SysStringLen(m_str) : 0; }
  std::u16string_view View() const { return m_str ? std::u16string_view(m_str, SysStringLen(m_str)) : std::u16string_view(); }
  void Empty() {
    SysFreeString(m_str);
    m_str = nullptr;
  }
  void Attach(BSTR text) {
    SysFreeString(m_str);
    m_str = text;
  }
  BSTR Detach() { return std::exchange(m_str, nullptr); }
  /// A new copy for the caller to free; null for the empty string.
  BSTR Copy() const { return m_str ? Alloc(m_str, SysStringLen(m_str)) : nullptr; }
  /// Appends; E_OUTOFMEMORY when the longer string cannot be allocated (the string is unchanged).
  HRESULT Append(std::u16string_view text) {
    std::u16string joined(View());
    joined += text;
    BSTR longer = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
    if (!longer) return E_OUTOFMEMORY;
    SysFreeString(m_str);
    m_str = longer;
    return S_OK;
  }

  BSTR m_str = nullptr;

 private:
  static std::size_t Length(const OLECHAR* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
  }
  static BSTR Alloc(const OLECHAR* text, std::size_t length) {
    BSTR copy = SysAllocStringLen(text, static_cast<UINT>(length));
    if (!copy) throw std::bad_alloc();
    return copy;
  }
};
