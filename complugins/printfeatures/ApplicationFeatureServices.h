// ApplicationFeatureServices: the host's application feature services over one page-size
// dictionary of its own: the page-size queries and the margins of the dictionary, and the tray
// and mapping queries of a printer without tray mappings.
#pragma once

#include <memory>

#include "ApplicationFeatureServicesBase.h"
#include "tlmwin/spooler.h"

class MSDeviceCapabilities;

class ApplicationFeatureServices : public ApplicationFeatureServicesBase {
 public:
  /// `strings` (may be null) gives the sizes' texts and must outlive the services; a host that
  /// lists only the predefined sizes passes false for `loadCustomSizes`.
  explicit ApplicationFeatureServices(ProductStringLoader* strings, bool loadCustomSizes = true);
  /// The plug-in's services for a printer: its product strings (may be null), the DEVMODE and the
  /// device capabilities they answer for (both kept, not owned).
  ApplicationFeatureServices(ProductStringLoader* strings, DEVMODEW const* devmode, HANDLE printer,
                             MSDeviceCapabilities* capabilities);
  ~ApplicationFeatureServices() override;

  ProductStringLoader* GetStringLoader() const { return m_pStrings; }
  DEVMODEW const* GetDevmode() const { return m_pDevmode; }
  HANDLE GetPrinter() const { return m_hPrinter; }
  MSDeviceCapabilities* GetDeviceCapabilities() const { return m_pDeviceCapabilities; }
  /// Takes a new string loader, DEVMODE and printer and marks the services changed.
  void SetSources(ProductStringLoader* strings, DEVMODEW const* devmode, HANDLE printer);
  bool HasChanged() const { return m_changed; }
  /// Rebuilds what the sources give, while no data model is attached: the page sizes' texts come
  /// from the current loader.
  void Refresh();
  ApplicationFeatureServices(ApplicationFeatureServices const&) = delete;
  ApplicationFeatureServices& operator=(ApplicationFeatureServices const&) = delete;

  void Attach(FeatureServices* services, Settings* settings, MediaHandler* media, ProductStringLoader* strings) override;
  void Reset() override;
  void SetDataModelInterfaces(FeatureServices* services, ICapabilitiesIntegrator* capabilities,
                              SourceDataIntegratorInterfaces* integrator, DataModelFeatureServices* dataModel) override;
  PageSizeDictionary& GetPageSizeDictionary() override { return *m_pDictionary; }

  void ClearCaches() override {}
  void ClearPageSizeData() override {}
  bool AnyExist(Dimension const& width, Dimension const& length) override;
  bool Exists(ValueId const& value) override;
  std::vector<PageSize> GetPageSizes(Dimension const& width, Dimension const& length, bool supportedOnly,
                                     bool addWhenNone) override;
  std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum type) override;
  std::vector<PageSize> GetPageSizes(int msId) override;
  std::vector<PageSize> GetPageSizes(CXString const& name) override;
  PageSize GetPageSize(ValueId const& value) override;
  PageSize GetBestMatchPageSize(Dimension const& width, Dimension const& length, ValueId const& mediaType,
                                bool preferStandardOfUnits, std::vector<PageSize> const* candidates) override;
  void GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) override;
  void SetDefaultMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                         Dimension const& margin4) override;
  PageSize AddNewMsForm(Dimension const& width, Dimension const& length, ValueId const& units, bool custom, int msId,
                        CXString& formName) override;

  void ClearResolutionMapping() override {}
  void ClearTrayMappings(bool) override {}
  CXString GetTrayName(ValueId const&, bool) override { return CXString(); }
  CXString GetTrayName(unsigned int) override { return CXString(); }
  bool IsTraySupported(ValueId const&) override { return false; }
  bool IsTraySupported(unsigned int) override { return false; }
  unsigned int GetMsTrayId(ValueId const&, bool) override { return 0; }
  ValueId GetTrayValueId(unsigned int) override { return ValueId(DataModelIds::tagValueEnum(5001)); }
  void SetMsTrayId(ValueId const&, unsigned int, CXString const&) override {}
  DataModelIds::tagValueEnum GetTrayMediaType(ValueId const&) override { return DataModelIds::tagValueEnum(5001); }
  bool IsTrayMediaType(ValueId const&) override { return false; }
  bool IsTrayMappingEnabled() override { return false; }
  CXString GetMappingDriverEmulation() override { return CXString(); }
  CXString GetMappingEntriesDebug(unsigned int) override { return CXString(u"No mapping debug entries"); }
  void GetMappedTrays(std::vector<_tag_InputBinRec>&) override {}
  bool PersistMappedTrayInformation(CXString&) override { return false; }
  bool PersistMappedTrayInformation(CXString&, std::vector<_tag_InputBinRec>&) override { return false; }
  DataModelIds::tagValueEnum GetTrayEnum(unsigned int) override { return DataModelIds::tagValueEnum(5001); }

  /// Whether the printer offers the resolution `crossFeed` by `feed`: one of the data model's
  /// supported resolutions; without a data model or a list of them nothing is refused.
  bool IsResolutionSupported(int crossFeed, int feed);
  /// The data model's default resolution; false, leaving both untouched, when there is none.
  bool GetDefaultResolution(int& crossFeed, int& feed);
  /// Whether a DEVMODE may name the bin: the form source always, any other one only when the
  /// printer's trays offer it.
  bool IsBinValid(unsigned int msBin);

 private:
  bool IsSupportedSize(PageSize const& size) const;
  bool DefaultUnitsAreMillimetres() const;
  ValueId CurrentEffectiveSize() const;

  std::unique_ptr<PageSizeDictionary> m_pDictionary;
  ProductStringLoader* m_pStrings = nullptr;
  DEVMODEW const* m_pDevmode = nullptr;
  HANDLE m_hPrinter = nullptr;
  MSDeviceCapabilities* m_pDeviceCapabilities = nullptr;
  bool m_loadCustomSizes = true;
  bool m_changed = false;
  FeatureServices* m_pServices = nullptr;
  ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};
