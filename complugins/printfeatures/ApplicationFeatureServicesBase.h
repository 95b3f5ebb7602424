// ApplicationFeatureServicesBase: the services a plug-in host hands a data model for the
// features the application itself sets: its page sizes, its trays and their mappings, and the
// margins. The data model attaches and detaches them and resets them before it builds its media
// handler, which forwards its page-size, tray and margin questions here.
#pragma once

#include <vector>

#include "CXString.h"
#include "DataModelIds.h"
#include "Dimension.h"
#include "PageSize.h"
#include "ValueId.h"

class DataModelFeatureServices;
class FeatureServices;
class ICapabilitiesIntegrator;
class MediaHandler;
class PageSizeDictionary;
class ProductStringLoader;
class Settings;
class SourceDataIntegratorInterfaces;

/// One input bin of a tray mapping: the Windows bin number, the tray value and its name.
struct _tag_InputBinRec {
  unsigned int msBin = 0;
  ValueId tray;
  CXString name;
};

class ApplicationFeatureServicesBase {
 public:
  virtual ~ApplicationFeatureServicesBase() = default;

  /// Attaches the services to a data model; all four empty detach them.
  virtual void Attach(FeatureServices* services, Settings* settings, MediaHandler* media,
                      ProductStringLoader* strings) = 0;
  /// Clears the services' lists and detaches them.
  virtual void Reset() = 0;
  /// The data model's interfaces as far as they exist (any may be null): the current settings,
  /// the capability store, the source-data integrator and the data-model services.
  virtual void SetDataModelInterfaces(FeatureServices* services, ICapabilitiesIntegrator* capabilities,
                                      SourceDataIntegratorInterfaces* integrator,
                                      DataModelFeatureServices* dataModel) = 0;

  /// The dictionary the page sizes come from.
  virtual PageSizeDictionary& GetPageSizeDictionary() = 0;

  // ---- Page sizes -------------------------------------------------------------------------------

  virtual void ClearCaches() = 0;
  virtual void ClearPageSizeData() = 0;
  virtual bool AnyExist(Dimension const& width, Dimension const& length) = 0;
  virtual bool Exists(ValueId const& value) = 0;
  /// The unflagged sizes of these sides; `supportedOnly` keeps those the device supports (or
  /// that have a Windows paper id), `addWhenNone` adds a new size when none fits.
  virtual std::vector<PageSize> GetPageSizes(Dimension const& width, Dimension const& length, bool supportedOnly,
                                             bool addWhenNone) = 0;
  virtual std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum type) = 0;
  virtual std::vector<PageSize> GetPageSizes(int msId) = 0;
  virtual std::vector<PageSize> GetPageSizes(CXString const& name) = 0;
  /// The size of a media-size value; one flagged for deletion is revived.
  virtual PageSize GetPageSize(ValueId const& value) = 0;
  /// The size that best stands for these sides among the candidates (null or empty: the sizes
  /// of these sides).
  virtual PageSize GetBestMatchPageSize(Dimension const& width, Dimension const& length, ValueId const& mediaType,
                                        bool preferStandardOfUnits, std::vector<PageSize> const* candidates) = 0;
  virtual void GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) = 0;
  virtual void SetDefaultMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                                 Dimension const& margin4) = 0;
  /// A size that a Windows form stands for; `formName` receives the stored size's form name.
  virtual PageSize AddNewMsForm(Dimension const& width, Dimension const& length, ValueId const& units,
                                bool custom, int msId, CXString& formName) = 0;

  // ---- Trays and resolutions --------------------------------------------------------------------

  virtual void ClearResolutionMapping() = 0;
  virtual void ClearTrayMappings(bool all) = 0;
  virtual CXString GetTrayName(ValueId const& tray, bool displayName) = 0;
  virtual CXString GetTrayName(unsigned int msBin) = 0;
  virtual bool IsTraySupported(ValueId const& tray) = 0;
  virtual bool IsTraySupported(unsigned int msBin) = 0;
  virtual unsigned int GetMsTrayId(ValueId const& tray, bool mapped) = 0;
  virtual ValueId GetTrayValueId(unsigned int msBin) = 0;
  virtual void SetMsTrayId(ValueId const& tray, unsigned int msBin, CXString const& name) = 0;
  virtual DataModelIds::tagValueEnum GetTrayMediaType(ValueId const& tray) = 0;
  virtual bool IsTrayMediaType(ValueId const& value) = 0;
  virtual bool IsTrayMappingEnabled() = 0;
  virtual CXString GetMappingDriverEmulation() = 0;
  virtual CXString GetMappingEntriesDebug(unsigned int level) = 0;
  virtual void GetMappedTrays(std::vector<_tag_InputBinRec>& trays) = 0;
  virtual bool PersistMappedTrayInformation(CXString& text) = 0;
  virtual bool PersistMappedTrayInformation(CXString& text, std::vector<_tag_InputBinRec>& trays) = 0;
  virtual DataModelIds::tagValueEnum GetTrayEnum(unsigned int msBin) = 0;

 protected:
  ApplicationFeatureServicesBase() = default;
  ApplicationFeatureServicesBase(ApplicationFeatureServicesBase const&) = default;
  ApplicationFeatureServicesBase& operator=(ApplicationFeatureServicesBase const&) = default;
};
