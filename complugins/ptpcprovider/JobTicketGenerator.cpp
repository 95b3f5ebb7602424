// The job-ticket entry point of the provider library: one job's data model, built over the job's
// DEVMODE, and its job ticket in the form the print stream takes.
#include "JobTicketGenerator.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "ApplicationFeatureServices.h"
#include "ByteBuffer.h"
#include "BytesFeatureRef.h"
#include "DataEncrypter.h"
#include "DataModelManager.h"
#include "DeviceInterface.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "IntegerFeatureRef.h"
#include "ProductSettingsSource.h"
#include "JotfTranslator.h"
#include "MsFeatureManager.h"
#include "OptionFeatureRef.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TalmoException.h"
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
// The largest job ticket whose special pages are read.
constexpr std::size_t kMaxTicket = 16u * 1024u * 1024u;

// The model's features the copies of a job live in: the job ticket's copies, the DEVMODE's
// (the application's) copies, and the choice of whose copies the job takes.
constexpr LONG kTicketCopies = 43, kApplicationCopies = 5, kCopiesSelection = 44;
// The secure-print passcode of a job ticket, how it is sealed, and the one seal it takes.
constexpr LONG kJobPassword = 638, kJobPasswordEncryption = 639, kTalmoSimple1 = 8795;
// The longest passcode a job is asked with.
constexpr std::size_t kMaxPasscode = 256;

FeatureIdWithContext Feature(LONG feature) {
  return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
}

// The job's copies in its ticket are the ones its stream asks for. An application that asks for
// more than one copy has the job take its copies; a model that offers no choice of whose copies
// a job takes has no other count to put against them, so its ticket carries the application's.
// A model that offers the choice keeps the copies its own rules give the ticket, and a job of one
// copy keeps the copies its settings hold.
void TakeTheApplicationsCopies(FeatureServices& model) {
  try {
    if (!model.IsFeatureSupported(Feature(kTicketCopies), false) ||
        model.IsFeatureSupported(Feature(kCopiesSelection), false))
      return;
    int copies = 0;
    if (!model.GetIntegerFeature(Feature(kApplicationCopies)).GetValue(copies, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ||
        copies <= 1)
      return;
    model.GetIntegerFeature(Feature(kTicketCopies)).SetValue(copies);
  } catch (TalmoException const&) {
    // A count the ticket's copies cannot take leaves them as the settings hold them.
  }
}

// The passcode the job was printed with goes into its ticket only sealed as the ticket's rules
// ask: where they give its seal as talmo-simple-1 (a secure-print job), the ticket carries the
// passcode scrambled with it; under any other seal, or none, the ticket carries no passcode at
// all, so it never stands in the clear. A passcode the seal cannot take is left out too.
void SealPasscode(FeatureServices& model, CXString const& passcode) {
  if (passcode.IsEmpty()) return;
  try {
    if (!model.IsFeatureSupported(Feature(kJobPassword), false)) return;
    ValueId seal;
    if (!model.GetOptionFeature(Feature(kJobPasswordEncryption)).GetValue(seal, FeatureRef::UFAE_IGNORE_UNSUPPORTED) ||
        seal.GetValueEnum() != kTalmoSimple1)
      return;
    DataEncrypter const encrypter;
    model.GetBytesFeature(Feature(kJobPassword)).SetValue(DataEncrypter::EncryptStringWithTalmoSimple1(passcode));
  } catch (TalmoException const&) {
    // The ticket goes without the passcode.
  }
}

// The job ticket of the job's model in `encoding`.
ByteBuffer Generate(HANDLE printer, std::vector<BYTE>& devmode, AttributeTranslatorForXml::XmlEncodingEnum encoding,
                    CXString const& passcode) {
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
  ProductSettingsSource table(ReadProductSettingsTable(product));
  DeviceInterface device(CXString(), CXString(), printer, DeviceInterface::BIDI_NONE, 0, &product, nullptr, CXString(),
                         CXString());
  std::unique_ptr<MsFeatureManager> job = MsFeatureManager::Create(printer, &xdevmode, nullptr, nullptr);
  DataModelManager manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, product.GetPrinterModelProductDataFolder(), loader,
                           &application, false, false);
  // The device's constraint sets, then the table's capabilities and defaults, the job's DEVMODE
  // last: its settings are the job's.
  std::vector<DataSource*> sources{&device, &table, job.get()};
  manager.PopulateFromSourceData(sources, true);
  TakeTheApplicationsCopies(manager.GetFeatureServices());
  SealPasscode(manager.GetFeatureServices(), passcode);
  ByteBuffer bytes;
  manager.GetJotfTranslator(DataModelIds::FPE_JOTF_PRINT_FEATURES)->ExportToBuffer(bytes, encoding, true);
  return bytes;
}

}  // namespace

namespace {

// The element `name` among `node`'s children; null when it has none.
xmlNode const* Child(xmlNode const* node, std::string_view name) {
  for (xmlNode const* child = node ? node->children : nullptr; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<char const*>(child->name)) return child;
  return nullptr;
}

// The text of the element at `path` below `node` (names split by '/'); empty when it has none.
std::string TextAt(xmlNode const* node, std::string_view path) {
  while (node && !path.empty()) {
    std::size_t const slash = path.find('/');
    node = Child(node, path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  if (!node) return {};
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<char const*>(content) : "";
  xmlFree(content);
  return text;
}

// A keyword of the ticket as the page line takes it: letters, digits and '-' alone, else "-".
std::string Keyword(std::string const& text) {
  if (text.empty() || text.size() > 64) return "-";
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return "-";
  return text;
}

// A page number of the ticket; none when it is no whole number of 1 to 2^32-1.
std::optional<unsigned long> Page(std::string const& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  unsigned long const page = std::stoul(text);
  if (page == 0 || page > 0xFFFFFFFFul) return std::nullopt;
  return page;
}

}  // namespace

std::string JobSpecialPages(std::string const& xml) {
  if (xml.size() > kMaxTicket) return {};
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                               XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!document) return {};
  xmlNode const* job = Child(xmlDocGetRootElement(document.get()), "job-template-attributes");
  std::string pages;
  auto line = [&](unsigned long first, unsigned long last, std::string const& sides, std::string const& media) {
    pages += std::to_string(first) + " " + std::to_string(last) + " " + sides + " " + media + "\n";
  };
  // A cover is one sheet: one-sided unless its cover type prints its back.
  auto coverSides = [](xmlNode const* cover) {
    std::string const type = TextAt(cover, "cover-type");
    return type == "print-back" || type == "print-both" ? Keyword(TextAt(cover, "sides")) : std::string("one-sided");
  };
  if (xmlNode const* cover = Child(job, "cover-front"))
    line(1, 1, coverSides(cover), Keyword(TextAt(cover, "media-col/media-type")));
  // The back cover is the document's last page, whose number only the end of the document tells.
  if (xmlNode const* cover = Child(job, "cover-back"))
    pages += "last last " + coverSides(cover) + " " + Keyword(TextAt(cover, "media-col/media-type")) + "\n";
  for (xmlNode const* value = Child(Child(job, "page-overrides"), "value"); value; value = value->next) {
    if (value->type != XML_ELEMENT_NODE) continue;
    std::string const sides = Keyword(TextAt(value, "sides")), media = Keyword(TextAt(value, "media-col/media-type"));
    if (sides == "-" && media == "-") continue;
    for (xmlNode const* range = Child(Child(value, "pages"), "value"); range; range = range->next) {
      if (range->type != XML_ELEMENT_NODE) continue;
      std::optional<unsigned long> const first = Page(TextAt(range, "lower-bound")), last = Page(TextAt(range, "upper-bound"));
      if (first && last && *first <= *last) line(*first, *last, sides, media);
    }
  }
  return pages;
}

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
  return TalmoPtProviderGetJobTicketWithPasscode(printer, devmode, devmodeSize, form, nullptr, ticket, size);
}

HRESULT TalmoPtProviderGetJobTicketWithPasscode(HANDLE printer, DEVMODEW const* devmode, DWORD devmodeSize, DWORD form,
                                                LPCWSTR passcode, BYTE** ticket, DWORD* size) {
  if (!ticket || !size) return E_POINTER;
  *ticket = nullptr;
  *size = 0;
  if (!printer || !devmode || form < kTalmoJobTicketXml || form > kTalmoJobTicketPostScriptAndSpecialPages) return E_INVALIDARG;
  std::size_t length = 0;
  while (passcode && length <= kMaxPasscode && passcode[length] != 0) ++length;
  if (length > kMaxPasscode) return E_INVALIDARG;
  if (devmodeSize < offsetof(DEVMODEW, dmFormName) || devmodeSize > kMaxDevmode ||
      devmode->dmSize < offsetof(DEVMODEW, dmFormName) || devmode->dmSize > sizeof(DEVMODEW) ||
      static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra > devmodeSize)
    return E_INVALIDARG;
  try {
    auto const* first = reinterpret_cast<BYTE const*>(devmode);
    std::vector<BYTE> copy(first, first + devmode->dmSize + devmode->dmDriverExtra);
    ByteBuffer const bytes = Generate(printer, copy,
                                      form == kTalmoJobTicketPjl ? AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT
                                                                 : AttributeTranslatorForXml::E_RAW_XML_OUTPUT,
                                      passcode ? CXString(passcode) : CXString());
    std::string text(bytes.begin(), bytes.end());
    if (form == kTalmoJobTicketPostScript) text = JobTicketPostScriptComments(text);
    if (form == kTalmoJobTicketSpecialPages) text = JobSpecialPages(text);
    if (form == kTalmoJobTicketPostScriptAndSpecialPages) text = JobTicketPostScriptComments(text) + JobSpecialPages(text);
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
