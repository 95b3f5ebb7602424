// ProductData: the driver's knowledge of one printer model: its mapping record, product
// information by type, product-data folders and cabinets, and its PDL command table.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CriticalResource.h"
#include "MappingData.h"
#include "Printer.h"
#include "ProductDataCleanup.h"
#include "tlmwin/types.h"

/// One printer model, bound to a printer (keyed by its name) or transient (keyed "Transient").
/// Objects are used on the thread that made them; the static maps are shared under one lock.
/// The cleanup of orphaned product-data folders and per-printer keys comes with it as its own
/// static members (ProductData::DeleteOrphanedPerPrinterRegKeys and the rest).
class ProductData : public ProductDataCleanup {
 public:
  /// How the model is named to Initialize.
  enum _ModelType {
    MODEL_TYPE_PRODUCT_UNIQUE_ID = 0,
    MODEL_TYPE_MODEL_NAME = 1,
    MODEL_TYPE_SYSOBJECTID = 2,
    MODEL_TYPE_UNUSED = 3,
    MODEL_TYPE_PRINTER_MODEL_ID = 4,
    MODEL_TYPE_MODEL_NAME_ONLY = 5,
    MODEL_TYPE_SYSOBJECTID_ONLY = 6,
    MODEL_TYPE_USB_PRODUCT_ID = 7,
  };

  /// The mapping entry a GetInfo or GetPath request selects.
  enum InfoType {
    INFO_AUTO = 0,
    INFO_CONTROLLER_FAMILY = 1,
    INFO_CONTROLLER_FAMILY_ALT = 2,
    INFO_HLK = 3,
    INFO_MODEL_NAME = 4,
    INFO_PDL = 5,
    INFO_PMM = 6,
    INFO_FAMPATH = 7,
    INFO_PRODUCT_UNIQUE_ID = 8,
    INFO_PWARDEN = 9,
    INFO_VCDL = 10,
    INFO_COMPANY_NAME = 11,
    INFO_PLATFORM_VERSION = 12,
    INFO_COLOR_CAPABLE = 13,
    INFO_RATED_SPEED = 14,
    INFO_MARG = 15,
    INFO_PRINTER_LANG = 16,
    INFO_TONER_TYPE = 17,
    INFO_PCL6_LANG_LEVEL_LOW = 18,
    INFO_PCL6_LANG_LEVEL_HIGH = 19,
    INFO_ALLOW_COLOR_CHANGE_ON_DOC = 20,
    INFO_ALLOW_BW_DEVMODE = 21,
    INFO_HALFTONES = 22,
    INFO_ALLOW_MEDIA_TYPE_IN_TRAYS = 23,
  };

  /// The language of a PDL command.
  enum PdlType {
    PDL_TYPE_PCL = 0,
    PDL_TYPE_PCL5 = 1,
    PDL_TYPE_PCL6 = 2,
    PDL_TYPE_PS = 3,
    PDL_TYPE_UNKNOWN = 5,
  };

  /// One command of the PDL command table, in file order.
  struct PdlInstruction {
    CXString feature;
    CXString value;
    PdlType pdlType = PDL_TYPE_UNKNOWN;
    CXString qualifier;
    CXString instruction;
  };

  /// One ampersand-named command of the command expansion.
  struct AMPCMD {
    WCHAR name[32];
    std::uint32_t value;
    bool numericArgument;
    std::int32_t outputForm;
  };

  /// An empty object: no printer, not initialised, not validated.
  ProductData();
  /// Constructs empty, then Initialize with the same arguments (its result is ignored).
  ProductData(HANDLE printer, CXString const& text, _ModelType modelType, CXString const& fallbackModel);
  ProductData(ProductData const& other);
  /// CopyFromAnother with both flags false.
  ProductData& operator=(ProductData const& other);
  virtual ~ProductData();

  // ---- Identity ------------------------------------------------------------------------------

  /// Binds the object to `printer` (or to none) and identifies the model; answers validated.
  bool Initialize(HANDLE printer, CXString const& text, _ModelType modelType, CXString const& fallbackModel);
  bool IsInitialized() const { return m_initialized; }
  bool IsValidated() const { return m_validated; }
  /// The printer handle; the invalid handle when there is none.
  HANDLE GetAssociatedPrinterHandle();
  /// Describes the same model and printer as `other`, with a handle of its own when asked.
  void CopyFromAnother(ProductData const& other, bool openOwnHandle, bool greatestAccess);

  // ---- Information ---------------------------------------------------------------------------

  /// The entry of `type`; true when it is not empty (model name and product id: always true).
  bool GetInfo(InfoType type, CXString& out);
  /// The value of any mapping key of the matched record; empty when absent.
  CXString GetInfo(CXString const& key);
  /// The full path of the file that the entry of `type` (or `key`) names; false, `out` untouched, when none.
  bool GetPath(InfoType type, CXString& out);
  bool GetPath(CXString const& key, CXString& out);
  /// Reads the whole file that GetPath names, unpacking the product cabinet once when it is missing.
  bool LoadFile(InfoType type, ByteBuffer& out);
  /// The matched record's model name; empty when not validated.
  CXString GetModelName();
  CXString GetPrinterProductUniqueId();
  /// The controller family and company as value enums; 5001 for none.
  int GetControllerFamily();
  int GetControllerFamilyValue(CXString const& text);
  int GetCompanyName();
  /// The page-description-language flags of "PRINTERLANG".
  std::uint64_t GetSupportedPDLS();
  int GetRatedSpeed();
  double GetPlatformVersion();
  bool AllowColorChangeOnDoc();
  bool AllowMonochromeDevmode();
  bool IsMediaTypeInTraysAllowed();
  /// Copies "xColor", "XPCL6LangLevelLow", "XPCL6LangLevelHigh" and "xUPDCurrentModel" into the printer data.
  void UpdateRegistryWithProductDataValues();
  /// Searches the printer's mapping records by model name or system object id; answers validated.
  bool ValidateModelInfo(CXString const& text, bool byModelName);
  /// Searches the printer's mapping records by "USB_PRODUCT_ID"; answers validated.
  bool ValidateUsbProductId(CXString const& usbProductId);

  // ---- Product-data folders and cabinets ----------------------------------------------------

  /// The model product data folder: the folder with version and the product unique id.
  CXString GetPrinterModelProductDataFolder();
  /// True when the product data folder with version exists.
  bool HasProductCabBeenExtracted();
  /// Unpacks a product cabinet without a printer into `folder` and parses its mapping files.
  bool UnpackProductCabFile(CXString const& cabinetPath, CXString const& folder);
  /// Unpacks the printer's product cabinet, post-processes it, parses its mapping files and, by
  /// the reason (3, 10500, 10504 or a spooler-side printer), caches them in the printer data.
  bool UnpackProductCabFile(int reason);
  /// Unpack the DTD cabinet into the DTD folder, and the archive cabinet into the driver folder.
  bool UnpackDtdCabFile(int reason);
  bool UnpackJarCabFile(int reason);

  // ---- Model mappings ----------------------------------------------------------------------

  /// Adds the model names that this driver serves.
  void EnumerateInstalledDriverModels(std::set<CXString>& models);

  // ---- PDL command table -------------------------------------------------------------------

  /// Loads the command table on first use, then looks the command up and expands it into `out`.
  bool GetPDLCommand(CXString const& feature, CXString const& value, PdlType type, ByteBuffer& out,
                     std::uint32_t const* numbers, CXString const& qualifier, bool appendLineEnds);
  /// The lookup alone: the first matching record expanded into `out`.
  bool FindPDLInstruction(CXString const& feature, CXString const& value, PdlType type, CXString const& qualifier,
                          ByteBuffer& out, std::uint32_t const* numbers);

  /// The one lock of all product data of the process (recursive).
  static CriticalResource m_CriticalStaticResource;

 private:
  CXString GetMappingFromRegistry(CXString const& key);
  bool GetMapFilePathFromRegistry(CXString const& key, CXString& out, bool unused);
  /// Takes `handle` as borrowed; a handle the printer member owns already stays owned.
  void BorrowPrinterHandle(HANDLE handle);
  /// The key of this object's records in m_oProductMappings.
  CXString GetMappingsKey();
  std::vector<MappingData>& GetPrinterMappings();
  bool AllowedForDriverPdl(InfoType type);

  CXString GetProductDataFolderWithoutVersion();
  CXString GetProductDataFolderWithVersion();
  bool UnpackCabFilesInAllDirectoriesRecursively(CXString const& folder, bool deleteCabinets);
  bool MoveIccAndIcmProfilesToColorFolderRecursively(CXString const& folder);
  bool CopyPWardenFilesTOLiberaFolder(CXString const& folder);
  bool CopyPWardenFilesTOLiberaFolderRecursively(CXString const& source, CXString const& destination);
  void StoreCachedProductMappings(int reason);

  void ParseMapFile(CXString const& path);
  void UpdateRegistryMappings(CXString const& folder);
  /// Makes sure that the printer's mapping records are loaded; answers the printer's list.
  std::vector<MappingData>& UpdateCachedMapData();

  bool GetPDLXMLFeature(CXString& source, CXString& out);
  bool GetPDLLine(CXString& source, CXString& out);
  PdlType GetPDLType(CXString const& text);
  bool ConvertAmpCommands(CXString const& text, ByteBuffer& out, std::uint32_t const* numbers);
  void OutputPDLCommand(ByteBuffer& out, CXString const& text);
  void OutputAMPValue(ByteBuffer& out, AMPCMD const* command, std::uint32_t const* numbers);

  std::vector<PdlInstruction> m_pdlInstructions;
  Printer m_printer;
  CXString m_productUniqueId;
  CXString m_productDataFolderName;
  _ModelType m_modelType = MODEL_TYPE_UNUSED;
  bool m_initialized = false;
  bool m_validated = false;
  MappingData m_matchedRecord;
  bool m_transient = true;

  static std::map<CXString, std::vector<MappingData>> m_oProductMappings;
  static std::map<CXString, CXString> m_productMappings;
  static CXString m_sTransientPath;
};
