// The base driver's DEVMODEs, capabilities and property-sheet calls, around the plug-in.
#include "BaseDriver.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "BasePapers.h"
#include "PrivatePart.h"
#include "TableFeatures.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

constexpr WORD kSpecVersion = 0x0401;
constexpr WORD kDriverVersion = 0x0600;
constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                                 DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME;
constexpr short kAutoSource = 7;
constexpr short kMaxCopies = 999;
constexpr DWORD kCapabilityNotAnswered = 0xFFFFFFFF;

// A public field that an input DEVMODE's dmFields may carry: where it is, how wide, and the
// values this driver accepts for it.
struct PublicField {
  DWORD bit;
  std::size_t offset;
  std::size_t width;
  long low, high;
};

constexpr PublicField kPublicFields[] = {
    {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), 2, DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE},
    {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), 2, 1, 32767},
    {DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength), 2, 1, 32767},
    {DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth), 2, 1, 32767},
    {DM_SCALE, offsetof(DEVMODEW, dmScale), 2, 1, 1000},
    {DM_COPIES, offsetof(DEVMODEW, dmCopies), 2, 1, kMaxCopies},
    {DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), 2, 1, 32767},
    {DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality), 2, -4, 32767},
    {DM_COLOR, offsetof(DEVMODEW, dmColor), 2, DMCOLOR_MONOCHROME, DMCOLOR_COLOR},
    {DM_DUPLEX, offsetof(DEVMODEW, dmDuplex), 2, DMDUP_SIMPLEX, DMDUP_HORIZONTAL},
    {DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution), 2, 1, 32767},
    {DM_COLLATE, offsetof(DEVMODEW, dmCollate), 2, DMCOLLATE_FALSE, DMCOLLATE_TRUE},
    {DM_ICMMETHOD, offsetof(DEVMODEW, dmICMMethod), 4, 0, 0x7FFFFFFF},
    {DM_ICMINTENT, offsetof(DEVMODEW, dmICMIntent), 4, 0, 0x7FFFFFFF},
    {DM_MEDIATYPE, offsetof(DEVMODEW, dmMediaType), 4, 0, 0x7FFFFFFF},
    {DM_NUP, offsetof(DEVMODEW, dmNup), 4, 1, 2},
};

long ReadField(BYTE const* devmode, PublicField const& field) {
  if (field.width == 2) {
    short value;
    std::memcpy(&value, devmode + field.offset, sizeof value);
    return value;
  }
  DWORD value;
  std::memcpy(&value, devmode + field.offset, sizeof value);
  return value > 0x7FFFFFFF ? -1 : static_cast<long>(value);
}

// Takes the public fields the input carries and this driver accepts; the rest keep the default.
void MergePublicFields(DEVMODEW const* input, DEVMODEW* out) {
  auto const* in = reinterpret_cast<BYTE const*>(input);
  auto* to = reinterpret_cast<BYTE*>(out);
  for (PublicField const& field : kPublicFields) {
    if (!(input->dmFields & field.bit) || input->dmSize < field.offset + field.width) continue;
    long value = ReadField(in, field);
    if (value < field.low || value > field.high) continue;
    std::memcpy(to + field.offset, in + field.offset, field.width);
    out->dmFields |= field.bit;
  }
  std::size_t formEnd = offsetof(DEVMODEW, dmFormName) + sizeof out->dmFormName;
  if ((input->dmFields & DM_FORMNAME) && input->dmSize >= formEnd) {
    std::memcpy(out->dmFormName, input->dmFormName, sizeof out->dmFormName);
    out->dmFormName[CCHFORMNAME - 1] = 0;
  }
}

// Whether the printer's product data calls the device a colour one: its driver data "xColor"
// names colour ("Color"), as the model's product information has it; a printer without it is
// taken for a monochrome one.
bool IsColourDevice(HANDLE printer) {
  char16_t data[32] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer, u"PrinterDriverData", u"xColor", &type, reinterpret_cast<LPBYTE>(data),
                        sizeof data - sizeof data[0], &needed) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  std::u16string text;
  for (char16_t const* c = data; *c; ++c) text.push_back(*c >= u'A' && *c <= u'Z' ? static_cast<char16_t>(*c + 32) : *c);
  return text.find(u"color") != std::u16string::npos || text.find(u"colour") != std::u16string::npos;
}

// The recorder of a property-sheet call: hComPropSheet is its address.
struct SheetRecorder {
  PropertySheetRecord* record;
};

LONG_PTR RecordPage(HANDLE sheet, UINT function, LPARAM first, LPARAM) {
  auto* recorder = static_cast<SheetRecorder*>(sheet);
  if (!recorder) return 0;
  recorder->record->pages.push_back({function, first});
  return static_cast<LONG_PTR>(recorder->record->pages.size());  // the page's handle: its number
}

}  // namespace

BaseDriver::BaseDriver(BaseDriverKind const& kind, HANDLE printer, std::u16string printerName)
    : kind_(kind), printer_(printer), printerName_(std::move(printerName)), plugin_(kind, uiObject_) {
  OEMDMPARAM size{};
  size.cbSize = sizeof size;
  size.pdriverobj = &uiObject_;
  size.hPrinter = printer_;
  size.hModule = plugin_.Module();
  plugin_.Ui().DevMode(OEMDM_SIZE, &size);
  // A part that would not fit the driver-extra area's 16 bits is no part.
  if (size.cbBufSize == 0 || size.cbBufSize > 0xFFFFu - kind_.privateSize) throw BaseDriverFailure{ERROR_INVALID_DATA};
  plugInSize_ = size.cbBufSize;
}

DWORD BaseDriver::DevmodeSize() const { return sizeof(DEVMODEW) + kind_.privateSize + plugInSize_; }

OEMDMPARAM BaseDriver::Param(std::vector<BYTE>& out, DEVMODEW* in, void* plugInIn) {
  uiObject_.devmode = Public(out);
  uiObject_.size = static_cast<DWORD>(out.size());
  OEMDMPARAM param{};
  param.cbSize = sizeof param;
  param.pdriverobj = &uiObject_;
  param.hPrinter = printer_;
  param.hModule = plugin_.Module();
  param.pPublicDMIn = in;
  param.pPublicDMOut = Public(out);
  param.pOEMDMIn = plugInIn;
  param.pOEMDMOut = PlugInPart(out);
  param.cbBufSize = plugInSize_;
  return param;
}

std::vector<BYTE> BaseDriver::Default() {
  std::vector<BYTE> out(DevmodeSize(), 0);
  DEVMODEW* dm = Public(out);
  std::size_t n = std::min<std::size_t>(printerName_.size(), CCHDEVICENAME - 1);
  std::memcpy(dm->dmDeviceName, printerName_.data(), n * sizeof(WCHAR));
  dm->dmSpecVersion = kSpecVersion;
  dm->dmDriverVersion = kDriverVersion;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(kind_.privateSize + plugInSize_);
  dm->dmFields = kDefaultFields;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = DMPAPER_A4;
  std::memcpy(dm->dmFormName, u"A4", sizeof u"A4");
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmDefaultSource = kAutoSource;
  dm->dmPrintQuality = 600;
  dm->dmYResolution = 600;
  dm->dmColor = IsColourDevice(printer_) ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  dm->dmDuplex = DMDUP_SIMPLEX;
  dm->dmCollate = DMCOLLATE_TRUE;
  BYTE* part = out.data() + sizeof(DEVMODEW);
  WriteDword(part + BaseDriverKind::kSignatureOffset, kind_.signature);
  WriteWord(part + BaseDriverKind::kSizeOffset, kind_.privateSize);
  WriteWord(part + BaseDriverKind::kVersionOffset, BaseDriverKind::kVersion);
  WriteDword(part + kind_.plugInSizeOffset, plugInSize_);
  for (std::size_t i = 0; i < kind_.features.size(); ++i) part[kind_.optionsOffset + i] = kind_.features[i].defaultOption;
  TableFeatures::WriteDefaults(kind_, part);
  WriteWord(part + kind_.plugInOffsetField, kind_.privateSize);
  OEMDMPARAM param = Param(out, dm, nullptr);
  plugin_.Ui().DevMode(OEMDM_DEFAULT, &param);
  return out;
}

bool BaseDriver::IsOwnDevmode(DEVMODEW const* input, std::size_t inputSize) const {
  if (!input || inputSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return false;
  if (inputSize < static_cast<std::size_t>(input->dmSize) + input->dmDriverExtra) return false;
  BYTE const* part = FindPrivatePart(kind_, input, inputSize);
  return part && ReadDword(part + kind_.plugInSizeOffset) == plugInSize_ &&
         ReadWord(part + kind_.plugInOffsetField) == kind_.privateSize &&
         input->dmDriverExtra == kind_.privateSize + plugInSize_;
}

std::vector<BYTE> BaseDriver::Merge(DEVMODEW const* input, std::size_t inputSize) {
  std::vector<BYTE> out = Default();
  if (!input || inputSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) ||
      inputSize < static_cast<std::size_t>(input->dmSize) + input->dmDriverExtra)
    return out;
  // The input as a copy: the plug-in may write into what it is handed.
  std::vector<BYTE> in(reinterpret_cast<BYTE const*>(input),
                       reinterpret_cast<BYTE const*>(input) + input->dmSize + input->dmDriverExtra);
  auto* inDm = reinterpret_cast<DEVMODEW*>(in.data());
  MergePublicFields(inDm, Public(out));
  if (IsOwnDevmode(inDm, in.size())) {
    BYTE const* inPart = in.data() + inDm->dmSize;
    BYTE* outPart = out.data() + sizeof(DEVMODEW);
    for (std::size_t i = 0; i < kind_.features.size(); ++i)
      outPart[kind_.optionsOffset + i] = SelectedOption(kind_, inPart, i);
    TableFeatures::CopyWords(kind_, inPart, outPart);
    OEMDMPARAM param = Param(out, inDm, in.data() + inDm->dmSize + kind_.privateSize);
    plugin_.Ui().DevMode(OEMDM_MERGE, &param);
    return out;
  }
  // Another driver's DEVMODE: whatever follows its public part, as much as the plug-in's part
  // holds, is what the plug-in converts from (it takes only a part of its own).
  std::vector<BYTE> plugInIn(plugInSize_, 0);
  std::memcpy(plugInIn.data(), in.data() + inDm->dmSize, std::min<std::size_t>(inDm->dmDriverExtra, plugInSize_));
  OEMDMPARAM param = Param(out, inDm, plugInIn.data());
  plugin_.Ui().DevMode(OEMDM_CONVERT, &param);
  return out;
}

DWORD BaseDriver::DeviceCapabilities(WORD capability, PVOID output, std::vector<BYTE> const& devmode) {
  DWORD answer = kCapabilityNotAnswered;
  switch (capability) {
    case DC_FIELDS:
      answer = kDefaultFields;
      break;
    case DC_SIZE:
      answer = sizeof(DEVMODEW);
      break;
    case DC_EXTRA:
      answer = kind_.privateSize + plugInSize_;
      break;
    case DC_VERSION:
      answer = kSpecVersion;
      break;
    case DC_DRIVER:
      answer = kDriverVersion;
      break;
    case DC_DUPLEX:
    case DC_COLLATE:
      answer = 1;
      break;
    case DC_COPIES:
      answer = kMaxCopies;
      break;
    case DC_ORIENTATION:
      answer = 90;
      break;
    case DC_COLORDEVICE:
      answer = IsColourDevice(printer_) ? 1 : 0;
      break;
    case DC_PAPERS:
    case DC_PAPERNAMES:
    case DC_PAPERSIZE:
      answer = BasePapers::Answer(printer_, capability, output);
      break;
    default:
      break;
  }
  std::vector<BYTE> copy = devmode;
  DWORD result = answer;
  HRESULT asked = plugin_.Ui().DeviceCapabilitiesW(&uiObject_.header, printer_, printerName_.data(), capability, output,
                                                   Public(copy), PlugInPart(copy), answer, &result);
  return SUCCEEDED(asked) ? result : answer;
}

std::vector<OPTITEM> BaseDriver::DocumentOptionItems() {
  // Named items of the public settings, and items named by the driver's string resources.
  static WCHAR orientation[] = u"Orientation", copies[] = u"Copies", form[] = u"Paper Size", source[] = u"Paper Source",
               quality[] = u"Print Quality", color[] = u"Color", duplex[] = u"Duplex";
  struct Item {
    BYTE pubId;
    LPWSTR name;
  };
  auto resource = [](WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); };
  Item const table[] = {{DMPUB_ORIENTATION, orientation}, {DMPUB_COPIES_COLLATE, copies}, {DMPUB_FORMNAME, form},
                        {DMPUB_DEFSOURCE, source},        {DMPUB_PRINTQUALITY, quality}, {DMPUB_COLOR, color},
                        {DMPUB_DUPLEX, duplex},           {DMPUB_NONE, resource(419)},   {DMPUB_NONE, resource(454)},
                        {DMPUB_NONE, resource(459)},      {DMPUB_NONE, resource(471)},   {DMPUB_NONE, resource(450)},
                        {DMPUB_NONE, resource(423)},      {DMPUB_NONE, resource(400)}};
  std::vector<OPTITEM> items;
  for (Item const& entry : table) {
    OPTITEM item{};
    item.cbSize = sizeof item;
    item.Flags = OPTIF_COLLAPSE;
    item.pName = entry.name;
    item.DMPubID = entry.pubId;
    items.push_back(item);
  }
  return items;
}

INT BaseDriver::DocumentEvent(HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  INT result = DOCUMENTEVENT_UNSUPPORTED;
  if (FAILED(plugin_.Ui().DocumentEvent(printer_, dc, event, inSize, in, outSize, out, &result)))
    return DOCUMENTEVENT_FAILURE;
  return result;
}

PropertySheetRecord BaseDriver::DocumentPropertySheets(std::vector<BYTE>& devmode) {
  PropertySheetRecord record;
  record.items = DocumentOptionItems();
  uiObject_.devmode = Public(devmode);
  uiObject_.size = static_cast<DWORD>(devmode.size());
  OEMCUIPPARAM items{};
  items.cbSize = sizeof items;
  items.poemuiobj = &uiObject_.header;
  items.hPrinter = printer_;
  items.pPrinterName = printerName_.data();
  items.hModule = plugin_.Module();
  items.pPublicDM = Public(devmode);
  items.pOEMDM = PlugInPart(devmode);
  items.pDrvOptItems = record.items.data();
  items.cDrvOptItems = static_cast<DWORD>(record.items.size());
  // First the number of items the plug-in adds, then the call that may change the driver's items.
  plugin_.Ui().CommonUIProp(OEMCUIP_DOCPROP, &items);
  record.plugInItems = items.cOEMOptItems;
  std::vector<OPTITEM> added(std::max<DWORD>(items.cOEMOptItems, 1));
  items.pOEMOptItems = added.data();
  plugin_.Ui().CommonUIProp(OEMCUIP_DOCPROP, &items);

  SheetRecorder recorder{&record};
  OEMUIPSPARAM sheets{};
  sheets.cbSize = sizeof sheets;
  sheets.poemuiobj = &uiObject_.header;
  sheets.hPrinter = printer_;
  sheets.pPrinterName = printerName_.data();
  sheets.hModule = plugin_.Module();
  sheets.pPublicDM = Public(devmode);
  sheets.pOEMDM = PlugInPart(devmode);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_INIT;
  // The plug-in derives handles from this one only for a base driver without the core helper;
  // this one always publishes it.
  info.hComPropSheet = &recorder;
  info.pfnComPropSheet = &RecordPage;
  info.lParamInit = reinterpret_cast<LPARAM>(&sheets);
  record.initResult = plugin_.Ui().DocumentPropertySheets(&info, 0);
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  record.destroyResult = plugin_.Ui().DocumentPropertySheets(&info, 0);
  return record;
}
