// TalmoPrintDriverApiHandler: the object of the settings interface for applications. Here its
// identity and references; the settings operations come with the settings interface itself.
#pragma once

#include <atomic>

#include "tlmwin/com.h"

/// {BEE17DE8-5059-47CA-AD0C-B9A0372F0ED9}
inline constexpr IID IID_ITalmoDriverSettingsHelper = {0xBEE17DE8, 0x5059, 0x47CA,
                                                       {0xAD, 0x0C, 0xB9, 0xA0, 0x37, 0x2F, 0x0E, 0xD9}};

class TalmoPrintDriverApiHandler final : public IUnknown {
 public:
  TalmoPrintDriverApiHandler();
  TalmoPrintDriverApiHandler(TalmoPrintDriverApiHandler const&) = delete;
  TalmoPrintDriverApiHandler& operator=(TalmoPrintDriverApiHandler const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

 private:
  ~TalmoPrintDriverApiHandler() = default;
  std::atomic<ULONG> references_{1};
};
