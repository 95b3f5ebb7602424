// The device capabilities' preparation, publishing and answers: the forms records of 0xFFF5 from
// the page-size dictionary and the printer's forms database; other indexes keep the base driver's.
#include "MSDeviceCapabilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "DataCache.h"
#include "DriverLoadedContext.h"
#include "Number.h"
#include "PageSize.h"
#include "PageSizeDictionary.h"
#include "PageSizeDictionaryEntry.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using namespace DataModelIds;

constexpr WORD kCustomPaperNumber = 256;
constexpr LONG kCustomSizeEntry = 6730, kMillimetres = 7491;
/// The custom-size record's default sides, tenths of a millimetre: A4 on metric systems, Letter else.
constexpr DWORD kMetricWidth = 2100, kMetricHeight = 2970, kInchWidth = 2159, kInchHeight = 2794;

DWORD Tenths(Dimension const& side) {
  double const tenths = std::lround(side.GetDoubleValue(Dimension::TenthsOfMMs));
  return tenths > 0 ? static_cast<DWORD>(tenths) : 0;
}

bool SameText(CXString const& a, CXString const& b) { return a.compare(b) == 0; }
/// Form names of the forms database match in any case, as the spooler matches them.
bool SameForm(CXString const& a, CXString const& b) { return a.CompareNoCase(b) == 0; }

/// The product data the records' names come from: the one given, else the printer's own; none
/// when the printer names no product (the names are then the sizes' own texts).
std::unique_ptr<ProductData> OwnProductData(HANDLE printer) {
  if (!printer) return nullptr;
  try {
    return std::make_unique<ProductData>(printer, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  } catch (TalmoException const&) {
    return nullptr;
  }
}

_tag_FormsInfoRec Record(WORD paper, WORD form, DWORD width, DWORD height, DWORD value, DWORD units, DWORD type,
                         CXString const& name) {
  _tag_FormsInfoRec record{};
  record.paperNumber = paper;
  record.formNumber = form;
  record.width = std::min(width, height);
  record.height = std::max(width, height);
  record.value = value;
  record.displayUnits = units;
  record.type = type;
  int const length = std::min(name.GetLength(), 63);
  std::copy_n(static_cast<LPCWSTR>(name), length, record.name);
  return record;
}

}  // namespace

void MSDeviceCapabilities::PrepareForPrinter(HANDLE printer, IPrintOemDriverUI*, bool, bool, int,
                                             int workflowType, ProductData* product, bool) {
  if (printer != m_printer) DropStoredAnswers();
  m_printer = printer;
  m_product = product;
  m_workflowType = workflowType;
  m_prepared = true;
}

void MSDeviceCapabilities::PublishCapabilities() {
  if (!m_prepared) return;
  BuildFormsRecords();
  m_published = true;
}

void MSDeviceCapabilities::DeleteCachedDeviceCapabilities() {
  // The guard is set while the capabilities are being collected: deleting them then would
  // throw away what is being built.
  if (m_cacheDeletionGuard) return;
  DropStoredAnswers();
  if (!m_printer || m_printer == INVALID_HANDLE_VALUE) return;
  try {
    DataCache cache(m_printer, GetStoreHive(), kCacheSeed, false);
    for (WCHAR const* name : kCacheValueNames) cache.DeleteCache(name, false);
  } catch (TalmoException const&) {
    // A store that cannot be opened holds nothing of this printer's to delete.
  }
}

HKEY MSDeviceCapabilities::GetStoreHive() const {
  return m_machineWideStore ? HKEY_LOCAL_MACHINE : TalmoUtilities::GetRegistryHiveByContext();
}

bool MSDeviceCapabilities::IsInSpooler() const { return DriverLoadedContext().IsSpoolerContext(); }

void MSDeviceCapabilities::DropStoredAnswers() {
  m_published = false;
  m_forms.clear();
  m_forms.shrink_to_fit();
}

void MSDeviceCapabilities::Clear() {
  DropStoredAnswers();
  m_prepared = false;
  m_printer = nullptr;
  m_product = nullptr;
}

bool MSDeviceCapabilities::GetDeviceCapability(WORD capability, PVOID output, DWORD& result) {
  if (capability != kFormsInfoCapability || !m_prepared) return false;
  if (!m_published) PublishCapabilities();
  if (output && !m_forms.empty())
    std::memcpy(output, m_forms.data(), m_forms.size() * sizeof(_tag_FormsInfoRec));
  result = static_cast<DWORD>(m_forms.size());
  return true;
}

std::vector<MSDeviceCapabilities::Form> MSDeviceCapabilities::ReadForms() const {
  std::vector<Form> forms;
  if (!m_printer) return forms;
  DWORD needed = 0, count = 0;
  EnumFormsW(m_printer, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return forms;
  // A database that grows between the two calls answers a short buffer: read it as empty.
  std::vector<BYTE> buffer(needed);
  if (!EnumFormsW(m_printer, 1, buffer.data(), needed, &needed, &count)) return forms;
  auto const* info = reinterpret_cast<FORM_INFO_1W const*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    forms.push_back({info[i].pName ? CXString(info[i].pName) : CXString(), info[i].Flags == FORM_USER, info[i].Size});
  return forms;
}

void MSDeviceCapabilities::BuildFormsRecords() {
  m_forms.clear();
  std::vector<Form> const forms = ReadForms();
  auto formNumber = [&forms](CXString const& name) -> WORD {
    for (std::size_t i = 0; i < forms.size(); ++i)
      if (!name.IsEmpty() && SameForm(forms[i].name, name)) return static_cast<WORD>(i + 1);
    return 0;
  };
  // The spooler's own form of a paper number: the built-in form at that place of the database
  // when its sides are the size's (the database lists them by paper number), else the first
  // built-in form of those sides.
  auto builtinForm = [&forms](WORD paper, DWORD width, DWORD height) -> CXString {
    auto tenths = [](LONG side) { return side > 0 ? static_cast<DWORD>((side + 50) / 100) : 0u; };
    auto fits = [&](Form const& form) {
      DWORD const w = tenths(form.size.cx), h = tenths(form.size.cy);
      return !form.user && std::min(w, h) == width && std::max(w, h) == height;
    };
    if (paper >= 1 && paper <= forms.size() && fits(forms[paper - 1])) return forms[paper - 1].name;
    for (Form const& form : forms)
      if (fits(form)) return form.name;
    return CXString();
  };
  // The names are the product's texts of the thread's text library; a thread without one is
  // bound to the printer's, else to the maker's English texts. A printer whose driver or
  // product cannot be read gets the sizes' own texts.
  std::unique_ptr<ProductData> own;
  std::unique_ptr<ProductStringLoader> loader;
  std::unique_ptr<PageSizeDictionary> named;
  try {
    if (m_printer && !TextResourceLoader::Initialize(m_printer, false))
      TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    if (!m_product) own = OwnProductData(m_printer);
    ProductData* product = m_product ? m_product : own.get();
    if (product) loader = std::make_unique<ProductStringLoader>(*product);
    named = std::make_unique<PageSizeDictionary>(loader.get(), true);
  } catch (TalmoException const&) {
    named = std::make_unique<PageSizeDictionary>(nullptr, true);
  }
  PageSizeDictionary& dictionary = *named;
  for (PageSizeDictionaryEntry const* entry : dictionary.GetEntriesInOrder()) {
    PageSize const size(dictionary, *entry);
    PageSizeTypeEnum const type = size.GetType();
    if (type != PSTE_STANDARD && type != PSTE_ENVELOPE && type != PSTE_USER_CUSTOM) continue;
    CXString const& display = size.GetDisplayString();
    WORD const paper = static_cast<WORD>(size.GetMsId());
    DWORD const width = Tenths(size.GetWidth()), height = Tenths(size.GetLength());
    CXString const formName =
        !size.GetMsFormName().IsEmpty() ? size.GetMsFormName()
        : type == PSTE_USER_CUSTOM || paper == 0 ? CXString()
                                                 : builtinForm(paper, std::min(width, height), std::max(width, height));
    DWORD const value = static_cast<DWORD>(size.GetValueId().GetValueEnum());
    DWORD const units = static_cast<DWORD>(size.GetDisplayUnits().GetValueEnum());
    m_forms.push_back(Record(paper, formNumber(display), width, height, value, units, static_cast<DWORD>(type), display));
    if (!formName.IsEmpty() && !SameText(formName, display))
      m_forms.push_back(
          Record(paper, formNumber(formName), width, height, value, units, FormsInfoTypes::kWindowsFormAlias, formName));
  }
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (!forms[i].user) continue;
    // The forms database keeps sides in thousandths of a millimetre.
    auto tenths = [](LONG side) { return side > 0 ? static_cast<DWORD>((side + 50) / 100) : 0u; };
    WORD const number = static_cast<WORD>(i + 1);
    m_forms.push_back(Record(number, number, tenths(forms[i].size.cx), tenths(forms[i].size.cy), 0, 0,
                             FormsInfoTypes::kUserForm, forms[i].name));
  }
  PageSizeDictionaryEntry const& custom = dictionary.GetPageSizeEntryRef(ValueId(tagValueEnum(kCustomSizeEntry)));
  PageSize const customSize(dictionary, custom);
  DWORD const units = static_cast<DWORD>(customSize.GetDisplayUnits().GetValueEnum());
  bool const metric = units == static_cast<DWORD>(kMillimetres);
  m_forms.push_back(Record(kCustomPaperNumber, kCustomPaperNumber, metric ? kMetricWidth : kInchWidth,
                           metric ? kMetricHeight : kInchHeight, static_cast<DWORD>(kCustomSizeEntry), units,
                           FormsInfoTypes::kCustomSize, customSize.GetDisplayString()));
}
