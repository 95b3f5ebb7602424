// CResourceCopier: links the resources of one page to another page.
#pragma once

#include "tlmwin/xpsfilter.h"

class CResourceCopier {
 public:
  virtual ~CResourceCopier() = default;
  /// Every part of the source's iterator added to the target; the first failure ends the walk.
  HRESULT CopyPageResources(const IFixedPage* source, IFixedPage* target);
};
