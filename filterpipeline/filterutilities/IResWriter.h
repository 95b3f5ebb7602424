// IResWriter: what writes one resource (a font, an image) for the filter's resource cache: its
// bytes into the new part, the key it is cached under, its part name and the kind of part.
#pragma once

#include "tlmwin/xpsfilter.h"

class IResWriter {
 public:
  virtual ~IResWriter() = default;
  /// Writes the resource's bytes into `part` through `stream`.
  virtual HRESULT WriteResourceData(IPartBase* part, IPrintWriteStream* stream) = 0;
  virtual HRESULT GetResourceKey(BSTR* key) = 0;
  virtual HRESULT GetResourceUri(BSTR* uri) = 0;
  /// The interface id of the part to make (a font or image part, or IID_IPartBase).
  virtual REFIID GetResourcePartIid() = 0;
};
