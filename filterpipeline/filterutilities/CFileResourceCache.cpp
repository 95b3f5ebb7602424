// The filter's resource cache: a resource's part made and written on first use, then linked to
// each page that needs it; keys compared under the user's collation.
#include "CFileResourceCache.h"

#include <exception>
#include <new>

#include "tlmwin/text.h"

namespace {
bool Equal(BSTR a, BSTR b) { return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ; }
}  // namespace

// Keys that the user's collation holds equal share one entry, even if their characters differ.
bool CFileResourceCache::KeyLess::operator()(CComBSTR const& a, CComBSTR const& b) const {
  return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}

// The map copy duplicates raw part pointers, so each needs a reference of its own for this cache's
// Clear to release.
CFileResourceCache::CFileResourceCache(CFileResourceCache const& other) : m_resources(other.m_resources) {
  for (auto& [key, entry] : m_resources)
    if (entry.part) entry.part->AddRef();
}

CFileResourceCache& CFileResourceCache::operator=(CFileResourceCache const& other) {
  if (this == &other) return *this;
  // Copying first leaves this cache untouched if the copy throws; after the swap the old map is
  // already released and empty.
  CFileResourceCache copy(other);
  Clear();
  m_resources.swap(copy.m_resources);
  return *this;
}

CFileResourceCache::~CFileResourceCache() { Clear(); }

void CFileResourceCache::Clear() {
  for (auto& [key, entry] : m_resources)
    if (entry.part) entry.part->Release();
  m_resources.clear();
}

// Key and URI are asked for on each call, but the part is written only for a key not yet cached;
// later pages get the same part. Exceptions end here as E_FAIL.
HRESULT CFileResourceCache::WriteResource(IXpsDocumentConsumer* writer, IFixedPage* page, IResWriter* resource) {
  if (!writer || !page || !resource) return E_POINTER;
  try {
    CComBSTR key, uri;
    HRESULT hr = resource->GetResourceKey(&key);
    if (FAILED(hr)) return hr;
    hr = resource->GetResourceUri(&uri);
    if (FAILED(hr)) return hr;
    if (!Cached(key)) {
      hr = Write(writer, resource, key, uri);
      if (FAILED(hr)) return hr;
    }
    auto found = m_resources.find(key);
    if (found == m_resources.end()) return E_FAIL;
    return page->SetPagePart(found->second.part);
  } catch (std::exception const&) {
    return E_FAIL;
  }
}

// The entry is stored only after the data was written, so a failure leaves nothing cached and the
// next page that needs the resource tries again.
HRESULT CFileResourceCache::Write(IXpsDocumentConsumer* writer, IResWriter* resource, CComBSTR const& key,
                                  CComBSTR const& uri) {
  if (uri.Length() == 0) return E_INVALIDARG;
  ComRef<IUnknown> made;
  ComRef<IPrintWriteStream> stream;
  HRESULT hr = writer->GetNewEmptyPart(uri, resource->GetResourcePartIid(), reinterpret_cast<void**>(made.Out()),
                                       stream.Out());
  if (FAILED(hr)) return hr;
  if (!made || !stream) return E_FAIL;
  ComRef<IPartBase> part;
  // The new part arrives as the interface the resource named; writing and caching need its
  // IPartBase.
  hr = made->QueryInterface(IID_IPartBase, reinterpret_cast<void**>(part.Out()));
  if (FAILED(hr)) return hr;
  hr = resource->WriteResourceData(part.Get(), stream.Get());
  // Closed before the result is checked, so a failed write closes the stream too.
  stream->Close();
  if (FAILED(hr)) return hr;
  Entry entry;
  entry.uri = uri;
  // Detach passes the reference to the entry; otherwise the local ComRef would release it on
  // return.
  entry.part = part.Detach();
  auto [slot, added] = m_resources.try_emplace(key, entry);
  if (!added) {
    // An equal key already present gives up its old part first, keeping one reference per entry.
    if (slot->second.part) slot->second.part->Release();
    slot->second = entry;
  }
  return S_OK;
}

HRESULT CFileResourceCache::GetURI(BSTR key, BSTR* uri) {
  if (!uri) return E_POINTER;
  // A null BSTR has length 0, so it is refused like an empty key.
  if (SysStringLen(key) == 0) return E_INVALIDARG;
  *uri = nullptr;
  try {
    auto found = m_resources.find(CComBSTR(std::u16string_view(key, SysStringLen(key))));
    // Entries without a URI count as not found, so a null copy below can only mean that memory ran
    // out.
    if (found == m_resources.end() || found->second.uri.Length() == 0) return E_FAIL;
    *uri = found->second.uri.Copy();
    return *uri ? S_OK : E_OUTOFMEMORY;
  } catch (std::bad_alloc const&) {
    return E_OUTOFMEMORY;
  }
}

bool CFileResourceCache::Cached(BSTR key) const {
  for (auto const& [cachedKey, entry] : m_resources)
    if (Equal(cachedKey, key)) return true;
  return false;
}
