// ProductData: model identity and product information: initialisation, matching of the
// printer's mapping records, information by type, family, company, languages and policies.
#include "ProductData.h"

#include <charconv>
#include <climits>
#include <vector>

#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "SimpleFile.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "tlmwin/handles.h"

CriticalResource ProductData::m_CriticalStaticResource(u"ProductDataMappings");
std::map<CXString, std::vector<MappingData>> ProductData::m_oProductMappings;
std::map<CXString, CXString> ProductData::m_productMappings;
CXString ProductData::m_sTransientPath;

namespace {

constexpr WCHAR kTransientKey[] = u"Transient";
constexpr WCHAR kQuellis[] = u"QLIS";
constexpr int kNoValue = 5001;
constexpr int kSorvik = 8434;
constexpr int kOlvarin = 8433;
constexpr std::uint64_t kPdlMask = PrintDriver::kPdlGroup;

// The mapping key that GetInfo reads for a type; null when GetInfo answers false for it.
WCHAR const* InfoKey(ProductData::InfoType type) {
  switch (type) {
    case ProductData::INFO_CONTROLLER_FAMILY: return u"CONTROLLERFAMILY";
    case ProductData::INFO_CONTROLLER_FAMILY_ALT: return u"CONTROLLERFAMILY_ALT";
    case ProductData::INFO_FAMPATH: return u"FAMPATH";
    case ProductData::INFO_COMPANY_NAME: return u"COMPANYNAME";
    case ProductData::INFO_PLATFORM_VERSION: return u"PLATFORMVERSION";
    case ProductData::INFO_COLOR_CAPABLE: return u"COLORCAPABLE";
    case ProductData::INFO_RATED_SPEED: return u"RATEDSPEED";
    case ProductData::INFO_PRINTER_LANG: return u"PRINTERLANG";
    case ProductData::INFO_TONER_TYPE: return u"TONERTYPE";
    case ProductData::INFO_PCL6_LANG_LEVEL_LOW: return u"PCL6LANGLEVELLOW";
    case ProductData::INFO_PCL6_LANG_LEVEL_HIGH: return u"PCL6LANGLEVELHIGH";
    case ProductData::INFO_ALLOW_COLOR_CHANGE_ON_DOC: return u"ALLOWCOLORCHANGEONDOC";
    case ProductData::INFO_ALLOW_BW_DEVMODE: return u"ALLOWBWDEVMODE";
    case ProductData::INFO_ALLOW_MEDIA_TYPE_IN_TRAYS: return u"ALLOWMEDIATYPEINTRAYS";
    default: return nullptr;
  }
}

// The mapping key that GetPath reads for a type; null when the type names no file.
WCHAR const* PathKey(ProductData::InfoType type) {
  switch (type) {
    case ProductData::INFO_AUTO: return u"AUTO";
    case ProductData::INFO_HLK: return u"HLK";
    case ProductData::INFO_PDL: return u"PDL";
    case ProductData::INFO_PMM: return u"PMM";
    case ProductData::INFO_FAMPATH: return u"FAMPATH";
    case ProductData::INFO_PWARDEN: return u"PWARDEN";
    case ProductData::INFO_VCDL: return u"VCDL";
    case ProductData::INFO_MARG: return u"MARG";
    case ProductData::INFO_HALFTONES: return u"HALFTONES";
    default: return nullptr;
  }
}

CXString Lower(CXString text) {
  text.MakeLower();
  return text;
}

}  // namespace

ProductData::ProductData() = default;

ProductData::ProductData(HANDLE printer, CXString const& text, _ModelType modelType, CXString const& fallbackModel) {
  Initialize(printer, text, modelType, fallbackModel);
}

ProductData::ProductData(ProductData const& other) { CopyFromAnother(other, false, false); }

ProductData& ProductData::operator=(ProductData const& other) {
  if (this != &other) CopyFromAnother(other, false, false);
  return *this;
}

ProductData::~ProductData() = default;

bool ProductData::Initialize(HANDLE printer, CXString const& text, _ModelType modelType,
                             CXString const& fallbackModel) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  m_initialized = true;
  m_matchedRecord.Clear();
  m_productUniqueId.Empty();
  // A printer without a product unique id has no product data folder, also on a second call.
  m_productDataFolderName.Empty();
  m_validated = false;
  BorrowPrinterHandle(printer);
  m_modelType = modelType;
  m_transient = !Printer::IsValidHandle(printer);

  try {
    CXString printerId = m_printer.GetPrinterProductUniqueIdFromIniFile();
    if (printerId.IsEmpty() && !m_transient) return false;
    m_productDataFolderName = TalmoUtilities::SafeFormatString(u"%s%s%s", u"tlm", static_cast<LPCWSTR>(printerId), u"Kq");

    auto takeFamPath = [&] { m_productUniqueId = m_matchedRecord.GetData(u"FAMPATH", &m_printer); };
    auto fallBack = [&] {
      if (m_transient) {
        if (ValidateModelInfo(fallbackModel, true)) takeFamPath();
      } else {
        ValidateModelInfo(m_printer.GetPrinterModelIdFromIniFile(), true);
        m_productUniqueId = printerId;
      }
    };

    switch (modelType) {
      case MODEL_TYPE_PRODUCT_UNIQUE_ID:
        m_productUniqueId = text;
        break;
      case MODEL_TYPE_MODEL_NAME:
      case MODEL_TYPE_SYSOBJECTID:
        if (ValidateModelInfo(text, modelType == MODEL_TYPE_MODEL_NAME))
          takeFamPath();
        else
          fallBack();
        break;
      case MODEL_TYPE_PRINTER_MODEL_ID: {
        CXString model = m_transient ? fallbackModel : m_printer.GetPrinterModelIdFromIniFile();
        if (model.IsEmpty() || model.IsBlank()) break;
        ValidateModelInfo(model, true);
        m_productUniqueId = printerId;
        break;
      }
      case MODEL_TYPE_MODEL_NAME_ONLY:
        if (text.IsEmpty()) return false;
        if (ValidateModelInfo(text, true)) takeFamPath();
        break;
      case MODEL_TYPE_SYSOBJECTID_ONLY:
        if (ValidateModelInfo(text, false)) takeFamPath();
        break;
      case MODEL_TYPE_USB_PRODUCT_ID:
        if (ValidateUsbProductId(text)) takeFamPath();
        break;
      default:
        break;
    }
  } catch (ExceptionPrinterFailure const&) {
    return false;
  }
  return m_validated;
}

void ProductData::BorrowPrinterHandle(HANDLE handle) {
  // Closing the own handle first would leave the object holding a closed handle.
  if (Printer::IsValidHandle(handle) && handle == m_printer.GetPrinterHandle()) return;
  m_printer.SetPrinterHandle(handle, false);
}

HANDLE ProductData::GetAssociatedPrinterHandle() {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  HANDLE handle = m_printer.GetPrinterHandle();
  return Printer::IsValidHandle(handle) ? handle : INVALID_HANDLE_VALUE;
}

void ProductData::CopyFromAnother(ProductData const& other, bool openOwnHandle, bool greatestAccess) {
  if (this == &other) return;
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  // The other object's printer is read only; its getters are not const.
  Printer& otherPrinter = const_cast<Printer&>(other.m_printer);
  HANDLE otherHandle = otherPrinter.GetPrinterHandle();
  if (Printer::IsValidHandle(otherHandle)) {
    if (openOwnHandle) {
      CXString name;
      otherPrinter.GetPrinterName(name);
      if (greatestAccess)
        m_printer.CreateGreatestAccessHandleAllowed(name);
      else
        m_printer.CreateHandle(name, nullptr);
    } else {
      BorrowPrinterHandle(otherHandle);
    }
  }
  m_matchedRecord = other.m_matchedRecord;
  m_productUniqueId = other.m_productUniqueId;
  m_productDataFolderName = other.m_productDataFolderName;
  m_modelType = other.m_modelType;
  m_initialized = other.m_initialized;
  m_validated = other.m_validated;
  m_transient = other.m_transient;
}

bool ProductData::GetInfo(InfoType type, CXString& out) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  if (type == INFO_MODEL_NAME) {
    out = m_matchedRecord.GetModel();
    return true;
  }
  if (type == INFO_PRODUCT_UNIQUE_ID) {
    out = m_productUniqueId;
    return true;
  }
  WCHAR const* key = InfoKey(type);
  if (!key) return false;
  out = GetMappingFromRegistry(CXString(key));
  return !out.IsEmpty();
}

CXString ProductData::GetInfo(CXString const& key) { return GetMappingFromRegistry(key); }

bool ProductData::GetPath(InfoType type, CXString& out) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  WCHAR const* key = PathKey(type);
  if (m_productDataFolderName.IsEmpty() || !key) return false;
  return GetMapFilePathFromRegistry(CXString(key), out, false);
}

bool ProductData::GetPath(CXString const& key, CXString& out) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  if (m_productDataFolderName.IsEmpty()) return false;
  return GetMapFilePathFromRegistry(key, out, false);
}

bool ProductData::LoadFile(InfoType type, ByteBuffer& out) {
  CXString path;
  if (!GetPath(type, path)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SimpleFile file(path, SimpleFile::ENCODING_AS_STORED);
    if (file.FileExists()) {
      try {
        file.ReadTheFile(out);
        return true;
      } catch (...) {
        return false;
      }
    }
    if (attempt == 0 && !UnpackProductCabFile(0)) return false;
  }
  return false;
}

CXString ProductData::GetModelName() {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  return m_matchedRecord.GetModel();
}

CXString ProductData::GetPrinterProductUniqueId() {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  return m_productUniqueId;
}

int ProductData::GetControllerFamilyValue(CXString const& text) {
  struct Family {
    WCHAR const* letter;
    int value;
  };
  static constexpr Family kFamilies[] = {{u"M", 8430}, {u"E", 8431}, {u"D", 8432}, {u"G", 8433}, {u"Y", 8434}};
  for (Family const& family : kFamilies)
    if (text.Compare(family.letter) == 0) return family.value;
  return kNoValue;
}

int ProductData::GetControllerFamily() {
  CXString family;
  if (!GetInfo(INFO_CONTROLLER_FAMILY, family)) return kNoValue;
  int value = GetControllerFamilyValue(family);
  if (value != kNoValue) return value;
  CXString alternative;
  if (!GetInfo(INFO_CONTROLLER_FAMILY_ALT, alternative)) return kSorvik;
  value = GetControllerFamilyValue(alternative);
  return value == kNoValue ? kSorvik : value;
}

int ProductData::GetCompanyName() {
  CXString company;
  if (!GetInfo(INFO_COMPANY_NAME, company)) return kNoValue;
  if (company.Compare(u"VS") == 0) return 8726;
  if (company.Compare(u"CV") == 0) return 8727;
  return 8725;
}

std::uint64_t ProductData::GetSupportedPDLS() {
  struct Language {
    WCHAR const* text;
    std::uint64_t flag;
  };
  static constexpr Language kLanguages[] = {
      {u"pscript", 0x200}, {u"pcl5", 0x80}, {u"pcl6", 0x40}, {u"xraster", 0x100}, {u"xps", 0x400}};
  CXString languages;
  if (!GetInfo(INFO_PRINTER_LANG, languages)) return 0;
  languages.MakeLower();
  std::uint64_t flags = 0;
  for (Language const& language : kLanguages)
    if (languages.Find(language.text) >= 0) flags |= language.flag;
  return flags;
}

int ProductData::GetRatedSpeed() {
  CXString speed;
  if (!GetInfo(INFO_RATED_SPEED, speed)) return 0;
  long long number = 0;
  for (int i = 0; i < speed.GetLength() && speed[i] >= u'0' && speed[i] <= u'9'; ++i) {
    number = number * 10 + (speed[i] - u'0');
    if (number > INT_MAX) return INT_MAX;  // a rated speed beyond any device: held at the limit
  }
  return static_cast<int>(number);
}

double ProductData::GetPlatformVersion() {
  CXString version;
  if (!GetInfo(INFO_PLATFORM_VERSION, version)) return 0;
  // At most 19 bytes in the ANSI code page; the number is read with "." as the decimal
  // separator whatever the process's locale, which stays untouched.
  std::vector<char> narrow = version.GetAsMultiByte();
  std::size_t length = 0;
  while (length < narrow.size() && narrow[length] && length < 19) ++length;
  char const* first = narrow.data();
  char const* last = first + length;
  while (first < last && (*first == ' ' || (*first >= '\t' && *first <= '\r'))) ++first;
  if (first < last && *first == '+') ++first;
  double number = 0;
  if (std::from_chars(first, last, number).ec != std::errc()) return 0;
  return number;
}

bool ProductData::AllowedForDriverPdl(InfoType type) {
  CXString value;
  if (!GetInfo(type, value)) return true;
  value.MakeLower();
  if (value[0] == u'y') return true;
  if (value[0] == u'n') return false;
  struct Language {
    std::uint64_t bit;
    WCHAR const* text;
  };
  static constexpr Language kOrder[] = {{0x200, u"ps"}, {0x80, u"pcl5"}, {0x40, u"pcl6"}, {0x400, u"xps"}};
  PrintDriver driver;
  std::uint64_t bits = driver.GetDriverCapability(m_printer.GetPrinterHandle(), kPdlMask);
  for (Language const& language : kOrder)
    if (bits & language.bit) return value.Find(language.text) >= 0;
  return true;
}

bool ProductData::AllowMonochromeDevmode() { return AllowedForDriverPdl(INFO_ALLOW_BW_DEVMODE); }

bool ProductData::IsMediaTypeInTraysAllowed() { return AllowedForDriverPdl(INFO_ALLOW_MEDIA_TYPE_IN_TRAYS); }

bool ProductData::AllowColorChangeOnDoc() {
  if (!AllowMonochromeDevmode()) return false;
  CXString colour;
  if (GetInfo(INFO_COLOR_CAPABLE, colour) && Lower(colour).Compare(u"monochrome") == 0) return false;
  CXString allow;
  if (GetInfo(INFO_ALLOW_COLOR_CHANGE_ON_DOC, allow)) return Lower(allow)[0] == u'y';
  if (GetControllerFamily() == kOlvarin) return false;
  return GetPrinterProductUniqueId().Compare(kQuellis) != 0;
}

void ProductData::UpdateRegistryWithProductDataValues() {
  struct Copied {
    InfoType type;
    WCHAR const* valueName;
  };
  static constexpr Copied kCopied[] = {{INFO_COLOR_CAPABLE, u"xColor"},
                                       {INFO_PCL6_LANG_LEVEL_LOW, u"XPCL6LangLevelLow"},
                                       {INFO_PCL6_LANG_LEVEL_HIGH, u"XPCL6LangLevelHigh"}};
  for (Copied const& copied : kCopied) {
    CXString value;
    if (GetInfo(copied.type, value)) m_printer.SetPrinterDataString(copied.valueName, value);
  }
  m_printer.SetPrinterDataString(u"xUPDCurrentModel", GetModelName());
}

bool ProductData::ValidateModelInfo(CXString const& text, bool byModelName) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  for (MappingData const& record : m_transient ? GetPrinterMappings() : UpdateCachedMapData()) {
    if (byModelName ? record.MatchesModel(text) : record.MatchesSysObjectId(text)) {
      m_matchedRecord = record;
      m_validated = true;
      break;
    }
  }
  return m_validated;
}

bool ProductData::ValidateUsbProductId(CXString const& usbProductId) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  // An empty id would match every record that names no USB product id.
  if (usbProductId.IsEmpty()) return m_validated;
  for (MappingData const& record : m_transient ? GetPrinterMappings() : UpdateCachedMapData()) {
    if (record.GetData(u"USB_PRODUCT_ID", &m_printer).Compare(usbProductId) == 0) {
      m_matchedRecord = record;
      m_validated = true;
      break;
    }
  }
  return m_validated;
}

CXString ProductData::GetMappingFromRegistry(CXString const& key) { return m_matchedRecord.GetData(key, &m_printer); }

bool ProductData::GetMapFilePathFromRegistry(CXString const& key, CXString& out, bool) {
  CXString value = GetMappingFromRegistry(key);
  if (value.IsEmpty()) return false;
  out = GetProductDataFolderWithVersion() + u"\\" + value;
  return true;
}

CXString ProductData::GetMappingsKey() {
  if (m_transient) return CXString(kTransientKey);
  CXString name;
  m_printer.GetPrinterName(name);
  return name;
}

std::vector<MappingData>& ProductData::GetPrinterMappings() { return m_oProductMappings[GetMappingsKey()]; }
