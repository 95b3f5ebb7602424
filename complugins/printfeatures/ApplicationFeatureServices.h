// ApplicationFeatureServices: the host's application feature services over one page-size
// dictionary of its own: the page-size queries and the margins of the dictionary, and the tray
// and mapping queries, answered by the printer's tray handler (without a printer, as a printer
// without trays or mappings).
#pragma once

#include <memory>

#include "ApplicationFeatureServicesBase.h"
#include "tlmwin/spooler.h"

class MSDeviceCapabilities;
class TrayBinSource;
class TrayHandler;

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
  void ClearTrayMappings(bool all) override;
  CXString GetTrayName(ValueId const& tray, bool skipMapped) override;
  CXString GetTrayName(unsigned int msBin) override;
  bool IsTraySupported(ValueId const& tray) override;
  bool IsTraySupported(unsigned int msBin) override;
  unsigned int GetMsTrayId(ValueId const& tray, bool skipMapped) override;
  ValueId GetTrayValueId(unsigned int msBin) override;
  void SetMsTrayId(ValueId const& tray, unsigned int msBin, CXString const& name) override;
  /// The same with the value's display string as the name.
  void SetMsTrayId(ValueId const& tray, unsigned int msBin);
  DataModelIds::tagValueEnum GetTrayMediaType(ValueId const& tray) override;
  bool IsTrayMediaType(ValueId const& value) override;
  bool IsTrayMappingEnabled() override;
  CXString GetMappingDriverEmulation() override;
  CXString GetMappingEntriesDebug(unsigned int msBin) override;
  void GetMappedTrays(std::vector<_tag_InputBinRec>& trays) override;
  bool PersistMappedTrayInformation(CXString& name) override;
  bool PersistMappedTrayInformation(CXString& name, std::vector<_tag_InputBinRec>& trays) override;
  DataModelIds::tagValueEnum GetTrayEnum(unsigned int msBin) override;

  /// The printer's tray handler, made on first use (anew with `recreate`); null without a printer.
  TrayHandler* GetTrayHandler(bool recreate = false);
  /// What the tray handler reads the device's bins from (kept, not owned; may be null).
  void SetBinSource(TrayBinSource* bins) { m_pBinSource = bins; }

  /// Whether the printer offers the resolution `crossFeed` by `feed`: one of the data model's
  /// supported resolutions; without a data model or a list of them nothing is refused.
  bool IsResolutionSupported(int crossFeed, int feed);
  /// The data model's default resolution; false, leaving both untouched, when there is none.
  bool GetDefaultResolution(int& crossFeed, int& feed);
  /// The data model's current units of the job's paper sizes (media-col's size units); an
  /// invalid value without a data model.
  ValueId GetCurrentSizeUnits() const;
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
  TrayBinSource* m_pBinSource = nullptr;
  std::unique_ptr<TrayHandler> m_pTrayHandler;
};
