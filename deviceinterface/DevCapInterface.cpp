// DevCapInterface: the capabilities document of the printer's model, read from its product data.
#include "DevCapInterface.h"

#include "CriticalResource.h"

DevCapInterface::DevCapInterface()
    : ThreadedBidi(DataModelIds::EVENT_ANY, DATA_MODEL_MODE_NONE, CXString(u"XDevCapInterface"), kCommonCacheSeed,
                   600) {}

DevCapInterface::~DevCapInterface() { ShutDownThreads(); }

bool DevCapInterface::ProceedWithBidi() {
  ProductData& product = GetProductData();
  CXString path;
  ByteBuffer document;
  product.GetPath(ProductData::INFO_VCDL, path);
  if (!product.LoadFile(ProductData::INFO_VCDL, document)) document.clear();
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_path = path;
  m_document = std::move(document);
  return false;
}

bool DevCapInterface::GetVcdl(ByteBuffer& document, CXString& path) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  document = m_document;
  path = m_path;
  return true;
}

bool DevCapInterface::ProvideCacheDataBytes(ByteBuffer& bytes) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  bytes = m_document;
  return true;
}
