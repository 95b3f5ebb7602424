// The job-ticket entry point of the provider library: one job's data model, built over the job's
// DEVMODE, and its job ticket in the form the print stream takes.
#include "JobTicketGenerator.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "ByteBuffer.h"
#include "DataModelManager.h"
#include "DeviceInterface.h"
#include "HostDataSource.h"
#include "JotfTranslator.h"
#include "MsFeatureManager.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TextResourceLoader.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"

namespace {

constexpr std::string_view kPostScriptFirstLine = "%TLMbegin: 001.0300\n";
constexpr std::string_view kPostScriptLine = "%TLM ";
constexpr std::string_view kPostScriptLastLine = "%TLMend\n";
// No DEVMODE is larger than its two 16-bit sizes allow.
constexpr DWORD kMaxDevmode = 0x20000;

// The job ticket of the job's model in `encoding`.
ByteBuffer Generate(HANDLE printer, std::vector<BYTE>& devmode, AttributeTranslatorForXml::XmlEncodingEnum encoding) {
  ProductData product(printer, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  if (!product.IsValidated()) throw std::runtime_error("no model of the package");
  if (!TextResourceLoader::Initialize(printer, false) && !TextResourceLoader::InitializeEnglishFromCurrentModulePath())
    throw std::runtime_error("no text library");
  ProductStringLoader loader(product);
  ApplicationFeatureServices application(&loader);
  XDevmode xdevmode;
  xdevmode.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (!xdevmode.GetDevmode()) throw std::invalid_argument("no DEVMODE of this driver");
  // Destroyed before its sources: the model keeps pointers to them.
  tlm::host::HostDataSource table(tlm::host::ReadProductSettingsTable(product));
  DeviceInterface device(CXString(), CXString(), printer, DeviceInterface::BIDI_NONE, 0, &product, nullptr, CXString(),
                         CXString());
  std::unique_ptr<MsFeatureManager> job = MsFeatureManager::Create(printer, &xdevmode, nullptr, nullptr);
  DataModelManager manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, product.GetPrinterModelProductDataFolder(), loader,
                           &application, false, false);
  // The device's constraint sets, then the table's capabilities and defaults, the job's DEVMODE
  // last: its settings are the job's.
  std::vector<DataSource*> sources{&device, &table, job.get()};
  manager.PopulateFromSourceData(sources, true);
  ByteBuffer bytes;
  manager.GetJotfTranslator(DataModelIds::FPE_JOTF_PRINT_FEATURES)->ExportToBuffer(bytes, encoding, true);
  return bytes;
}

}  // namespace

std::string JobTicketPostScriptComments(std::string const& xml) {
  std::string out(kPostScriptFirstLine);
  std::size_t at = 0;
  while (at < xml.size()) {
    std::size_t end = xml.find('\n', at);
    if (end == std::string::npos) end = xml.size();
    std::string_view line(xml.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment ends at its line's end: a bare CR inside a line would end it early.
    std::string text(line);
    for (char& c : text)
      if (c == '\r') c = ' ';
    out.append(kPostScriptLine).append(text).push_back('\n');
  }
  return out.append(kPostScriptLastLine);
}

HRESULT TalmoPtProviderGetJobTicket(HANDLE printer, DEVMODEW const* devmode, DWORD devmodeSize, DWORD form,
                                    BYTE** ticket, DWORD* size) {
  if (!ticket || !size) return E_POINTER;
  *ticket = nullptr;
  *size = 0;
  if (!printer || !devmode || form < kTalmoJobTicketXml || form > kTalmoJobTicketPostScript) return E_INVALIDARG;
  if (devmodeSize < offsetof(DEVMODEW, dmFormName) || devmodeSize > kMaxDevmode ||
      devmode->dmSize < offsetof(DEVMODEW, dmFormName) || devmode->dmSize > sizeof(DEVMODEW) ||
      static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra > devmodeSize)
    return E_INVALIDARG;
  try {
    auto const* first = reinterpret_cast<BYTE const*>(devmode);
    std::vector<BYTE> copy(first, first + devmode->dmSize + devmode->dmDriverExtra);
    ByteBuffer const bytes = Generate(printer, copy,
                                      form == kTalmoJobTicketPjl ? AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT
                                                                 : AttributeTranslatorForXml::E_RAW_XML_OUTPUT);
    std::string text(bytes.begin(), bytes.end());
    if (form == kTalmoJobTicketPostScript) text = JobTicketPostScriptComments(text);
    auto* out = new (std::nothrow) BYTE[text.size() + 1];
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    *ticket = out;
    *size = static_cast<DWORD>(text.size());
    return S_OK;
  } catch (std::invalid_argument const&) {
    return E_INVALIDARG;
  } catch (...) {
    return E_FAIL;
  }
}

void TalmoPtProviderFreeJobTicket(BYTE* ticket) { delete[] ticket; }
