// TrayHandler: translates between a printer's Windows bin numbers and the data model's input-tray
// values, and keeps the printer's mapped trays (the printer data "TrayMappings" and
// "TrayMappingCRC"): bins of the administrator's choice assigned to input trays.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ApplicationFeatureServicesBase.h"
#include "CXString.h"
#include "ValueId.h"
#include "tlmwin/types.h"

class FeatureServices;
class ICapabilitiesIntegrator;
class MSDeviceCapabilities;
class ProductStringLoader;
class TrayBinSource;

/// Lookups consult the mapped trays first, then the table of the device's bins (built on first
/// use). The mapped trays are read again whenever the stored CRC no longer matches the one in use,
/// so another process's change is seen on the next read. Used on the data model's thread only.
class TrayHandler {
 public:
  /// `strings`, `bins` and `capabilities` may be null and must outlive the handler.
  TrayHandler(ProductStringLoader* strings, TrayBinSource* bins, HANDLE printer, MSDeviceCapabilities* capabilities);
  ~TrayHandler();
  TrayHandler(TrayHandler const&) = delete;
  TrayHandler& operator=(TrayHandler const&) = delete;

  /// The data model's current settings and capabilities (either may be null).
  void SetDataModelInterfaces(FeatureServices* services, ICapabilitiesIntegrator* capabilities);

  unsigned int GetMsTrayId(ValueId const& tray, bool skipMapped);
  ValueId GetTrayValueId(unsigned int bin);
  DataModelIds::tagValueEnum GetTrayEnum(unsigned int bin);
  DataModelIds::tagValueEnum GetTrayMediaType(ValueId const& tray);
  bool IsTrayMediaType(ValueId const& tray);
  CXString GetTrayName(ValueId const& tray, bool skipMapped);
  CXString GetTrayName(unsigned int bin);
  bool IsTraySupported(ValueId const& tray);
  bool IsTraySupported(unsigned int bin);
  /// Records a bin at run time; an empty name becomes the value's display string.
  void SetMsTrayId(ValueId const& tray, unsigned int bin, CXString const& name);
  void SetMsTrayIdForValue(DataModelIds::tagValueEnum value, unsigned int bin, CXString const& name);
  bool IsTrayMappingEnabled();
  void GetMappedTrays(std::vector<_tag_InputBinRec>& trays);
  /// Writes the mapped trays under `name`; false without a valid printer handle.
  bool PersistMappedTrayInformation(CXString const& name);
  bool PersistMappedTrayInformation(CXString const& name, std::vector<_tag_InputBinRec> const& trays);
  CXString GetMappingDriverEmulation();
  CXString GetMappingEntriesDebug(unsigned int bin);
  /// Offers the predefined media types that name input trays as trays.
  void AddMediaTypeTrays();
  /// Empties the tray table; the next lookup builds it again.
  void ClearTrayTable();
  /// Empties the tray table, reads the mapped trays again and drops those whose tray the
  /// capabilities no longer offer.
  void RefreshMappedTrays();

 private:
  struct TableEntry {
    ValueId value;
    CXString name;
  };

  void ReadMappedTrays();
  void BuildTrayTable();
  CXString LookUpTrayName(ValueId const& tray, bool skipMapped);
  CXString LookUpTrayNameById(unsigned int bin);
  CXString DisplayStringOf(ValueId const& value) const;
  CXString UnknownTrayName() const;
  _tag_InputBinRec const* MappedByBin(unsigned int bin) const;
  _tag_InputBinRec const* MappedByValue(ValueId const& tray) const;
  void DeleteDeviceCapabilityCaches();

  std::map<unsigned int, TableEntry> m_table;
  std::vector<_tag_InputBinRec> m_mapped;
  FeatureServices* m_pServices = nullptr;
  ICapabilitiesIntegrator* m_pCapabilities = nullptr;
  ProductStringLoader* m_pStrings;
  MSDeviceCapabilities* m_pDeviceCapabilities;
  HANDLE m_hPrinter;
  TrayBinSource* m_pBins;
  bool m_tableBuilt = false;
  bool m_building = false;
  std::uint32_t m_loadedCrc = 0;
  CXString m_mappingName;
};
