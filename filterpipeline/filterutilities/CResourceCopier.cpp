// The page resource copier: the source page's part iterator walked, each part linked to the target.
#include "CResourceCopier.h"

#include "TicketDocComRef.h"

HRESULT CResourceCopier::CopyPageResources(const IFixedPage* source, IFixedPage* target) {
  if (!source || !target) return E_POINTER;
  ComRef<IXpsPartIterator> iterator;
  // The pipeline's interface takes no const page; the walk does not change the source.
  HRESULT hr = const_cast<IFixedPage*>(source)->GetXpsPartIterator(iterator.Out());
  if (FAILED(hr)) return hr;
  if (!iterator) return E_FAIL;
  for (iterator->Reset(); !iterator->IsDone(); iterator->Next()) {
    BSTR uri = nullptr;
    ComRef<IUnknown> part;
    hr = iterator->Current(&uri, part.Out());
    SysFreeString(uri);
    if (FAILED(hr)) return hr;
    hr = target->SetPagePart(part.Get());
    if (FAILED(hr)) return hr;
  }
  return hr;
}
