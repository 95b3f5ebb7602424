// CUnknown: the reference-counted base of the XPS filter objects: IUnknown and one interface T,
// the count changed only by interlocked operations, the object deleting itself at zero.
#pragma once

#include <atomic>

#include "tlmwin/com.h"

template <class T>
class CUnknown : public T {
 public:
  explicit CUnknown(REFIID interfaceId) : m_interfaceId(interfaceId) {}
  CUnknown(CUnknown const&) = delete;
  CUnknown& operator=(CUnknown const&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == m_interfaceId) {
      *ppv = static_cast<T*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_count); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = --m_count;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

 protected:
  virtual ~CUnknown() = default;

 private:
  std::atomic<LONG> m_count{1};
  IID m_interfaceId;
};
