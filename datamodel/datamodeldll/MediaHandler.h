// MediaHandler: keeps the media and page-size features consistent. For now only the page-size
// lookup that the capabilities ask, which answers the empty handle until the page-size
// dictionary comes.
#pragma once

#include "PageSize.h"

class ApplicationFeatureServicesBase;
class DataModelFeatureServices;
class ProductStringLoader;
class ValueId;

class MediaHandler {
 public:
  MediaHandler(ProductStringLoader& strings, DataModelFeatureServices& services,
               ApplicationFeatureServicesBase* application);
  MediaHandler(MediaHandler const&) = delete;
  MediaHandler& operator=(MediaHandler const&) = delete;
  virtual ~MediaHandler();

  /// The page size that a media-size value stands for.
  PageSize GetPageSize(ValueId const& value) const;

 private:
  ProductStringLoader* m_pStrings;
  DataModelFeatureServices* m_pServices;
  ApplicationFeatureServicesBase* m_pApplication;
};
