// MediaHandler: keeps the media and page-size features consistent. For now the page-size lookup
// that the capabilities ask, which answers the empty handle until the page-size dictionary comes,
// and its place among the data model's sources, to which it contributes nothing yet.
#pragma once

#include "DataSource.h"
#include "PageSize.h"

class ApplicationFeatureServicesBase;
class DataModelFeatureServices;
class ProductStringLoader;
class ValueId;

class MediaHandler : public DataSource {
 public:
  MediaHandler(ProductStringLoader& strings, DataModelFeatureServices& services,
               ApplicationFeatureServicesBase* application);
  MediaHandler(MediaHandler const&) = delete;
  MediaHandler& operator=(MediaHandler const&) = delete;
  ~MediaHandler() override;

  /// The page size that a media-size value stands for.
  PageSize GetPageSize(ValueId const& value) const;
  /// Sets the output page size back to the application's page size.
  virtual void ResetOutputSizeToMatchApplicationSize() {}

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;

 private:
  ProductStringLoader* m_pStrings;
  DataModelFeatureServices* m_pServices;
  ApplicationFeatureServicesBase* m_pApplication;
};
