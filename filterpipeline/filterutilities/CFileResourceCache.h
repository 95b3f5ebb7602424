// CFileResourceCache: the resources a filter wrote into its output, by key: each written once,
// however many pages use it, and linked to every page that asks for it.
#pragma once

#include <map>

#include "IResWriter.h"
#include "TicketDocComRef.h"
#include "tlmwin/ccombstr.h"

class CFileResourceCache {
 public:
  CFileResourceCache() = default;
  CFileResourceCache(CFileResourceCache const& other);
  CFileResourceCache& operator=(CFileResourceCache const& other);
  virtual ~CFileResourceCache();

  /// Writes the resource unless its key is cached, then links the part to the page.
  HRESULT WriteResource(IXpsDocumentConsumer* writer, IFixedPage* page, IResWriter* resource);
  /// The part name written under `key`; E_FAIL (null) for a key never written.
  HRESULT GetURI(BSTR key, BSTR* uri);

 protected:
  bool Cached(BSTR key) const;

 private:
  struct KeyLess {
    bool operator()(CComBSTR const& a, CComBSTR const& b) const;
  };
  struct Entry {
    CComBSTR uri;
    IPartBase* part = nullptr;
  };
  HRESULT Write(IXpsDocumentConsumer* writer, IResWriter* resource, CComBSTR const& key, CComBSTR const& uri);
  void Clear();

  std::map<CComBSTR, Entry, KeyLess> m_resources;
};
