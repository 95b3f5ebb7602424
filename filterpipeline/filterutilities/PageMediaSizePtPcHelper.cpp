// PageMediaSizePtPcHelper: fetching and filtering the forms list, finding a record by size,
// naming its Print Schema option and writing that option into a print ticket.
#include "PageMediaSizePtPcHelper.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "Dimension.h"
#include "PageSizeDictionary.h"
#include "PrintTicketXmlDocument.h"
#include "SetThreadTokenWrapper.h"
#include "TalmoComException.h"
#include "TicketDocComRef.h"
#include "TicketDocResult.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"

namespace {

#define TLM_CHECK(expression) CheckTicketDocResult((expression), kFunction, __LINE__)
#define TLM_RAISE(hr) RaiseTicketDocResult((hr), kFunction, __LINE__)

constexpr WCHAR kPageMediaSize[] = u"PageMediaSize";
/// A few spare records beyond the count the driver announced, as the driver's own callers keep.
constexpr std::size_t kSpareRecords = 10;

/// The seven parameter initialisers a PageMediaSize may own.
constexpr const WCHAR* kPageMediaSizeParameters[] = {
    u"PageMediaSizePSWidth",        u"PageMediaSizePSHeight",       u"PageMediaSizePSWidthOffset",
    u"PageMediaSizePSHeightOffset", u"PageMediaSizePSOrientation",  u"PageMediaSizeMediaSizeWidth",
    u"PageMediaSizeMediaSizeHeight"};

/// A scored property of the custom size and the parameter it refers to.
struct ParameterPair {
  const WCHAR* property;
  const WCHAR* parameter;
};
constexpr ParameterPair kGenericCustomPairs[] = {{u"MediaSizeWidth", u"PageMediaSizeMediaSizeWidth"},
                                                 {u"MediaSizeHeight", u"PageMediaSizeMediaSizeHeight"}};
constexpr ParameterPair kPostScriptCustomPairs[] = {{u"PSWidth", u"PageMediaSizePSWidth"},
                                                    {u"PSHeight", u"PageMediaSizePSHeight"},
                                                    {u"PSWidthOffset", u"PageMediaSizePSWidthOffset"},
                                                    {u"PSHeightOffset", u"PageMediaSizePSHeightOffset"},
                                                    {u"PSOrientation", u"PageMediaSizePSOrientation"}};

bool SameSize(_tag_FormsInfoRec const& a, _tag_FormsInfoRec const& b) {
  return a.width == b.width && a.height == b.height;
}

// Appends every record of `kind` whose exact size the result does not offer yet.
void AppendUnofferedSizes(FormsInfoList const& input, LONG kind, FormsInfoList& result) {
  for (auto const& record : input) {
    if (record.pageSizeType != kind) continue;
    const bool offered =
        std::any_of(result.begin(), result.end(), [&](auto const& held) { return SameSize(held, record); });
    if (!offered) result.push_back(record);
  }
}

// "%s%u_%ux%u" of a private size name.
CXString PrivateSizeName(const char* stem, _tag_FormsInfoRec const& record) {
  char text[96];
  std::snprintf(text, sizeof text, "%s%u_%ux%u", stem, static_cast<unsigned>(record.paperNumber),
                static_cast<unsigned>(record.width), static_cast<unsigned>(record.height));
  return CXString(text);
}

HRESULT ResultOf(TalmoComException const& e) { return static_cast<HRESULT>(e.GetHresult()); }

}  // namespace

FormsInfoList PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(CXString const& printerName) {
  FormsInfoList list;
  if (!SetThreadTokenWrapper::IsThisThreadImpersonating()) return list;
  const int announced = ::DeviceCapabilitiesW(printerName, nullptr, FormsInfo::kCapability, nullptr, nullptr);
  if (announced <= 0) return list;
  list.resize(static_cast<std::size_t>(announced) + kSpareRecords, _tag_FormsInfoRec{});
  const int written = ::DeviceCapabilitiesW(printerName, nullptr, FormsInfo::kCapability,
                                            reinterpret_cast<LPWSTR>(list.data()), nullptr);
  // A failed second answer (-1) is no count: nothing the buffer holds can be trusted.
  if (written <= 0) return {};
  list.resize(std::min(list.size(), static_cast<std::size_t>(written)));
  return list;
}

FormsInfoList PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(CXString const& printerName, HANDLE token) {
  // A thread that already impersonates keeps its token: the wrapper then takes nothing off it.
  const bool impersonating = SetThreadTokenWrapper::IsThisThreadImpersonating();
  std::unique_ptr<SetThreadTokenWrapper> scope;
  if (!impersonating) scope = std::make_unique<SetThreadTokenWrapper>(token);
  return FilterPaperSizeListForPrintTicket(GetPaperInfoForAnXpsFilter(printerName));
}

FormsInfoList PageMediaSizePtPcHelper::FilterPaperSizeListForPrintTicket(FormsInfoList list) {
  FormsInfoList result;
  result.reserve(list.size());
  for (auto const& record : list)
    if (record.pageSizeType == FormsInfo::kStandard || record.pageSizeType == FormsInfo::kCustomSize)
      result.push_back(record);
  AppendUnofferedSizes(list, FormsInfo::kFormNameAlias, result);
  AppendUnofferedSizes(list, FormsInfo::kUserForm, result);
  AppendUnofferedSizes(list, FormsInfo::kDriverCustom, result);
  return result;
}

HRESULT PageMediaSizePtPcHelper::FindFormInfoRect(FormsInfoList list, int width, int height,
                                                  DataModelIds::tagValueEnum value, _tag_FormsInfoRec* out) {
  if (!out) return E_POINTER;
  const auto w = static_cast<WORD>(width / 100);
  const auto h = static_cast<WORD>(height / 100);
  _tag_FormsInfoRec const* firstOfSize = nullptr;
  for (auto const& record : list) {
    if (record.width != w || record.height != h || record.pageSizeType == FormsInfo::kCustomSize) continue;
    if (record.value == value || value == ValueId::kWildcardValue) {
      *out = record;
      return S_OK;
    }
    if (!firstOfSize) firstOfSize = &record;
  }
  if (firstOfSize) {
    *out = *firstOfSize;
    return S_OK;
  }
  auto custom = std::find_if(list.begin(), list.end(),
                             [](auto const& record) { return record.pageSizeType == FormsInfo::kCustomSize; });
  if (custom != list.end()) {
    *out = *custom;
    out->width = w;
    out->height = h;
  }
  return S_FALSE;
}

void PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(bool custom, bool postScriptCustom,
                                                           PageSizeDictionary& dictionary,
                                                           _tag_FormsInfoRec const& record, CXString* name,
                                                           PrintSchema::MsPrintTicketNamespacesEnum* nameSpace) {
  constexpr const WCHAR* kFunction = u"PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName";
  if (!name || !nameSpace) TLM_RAISE(E_POINTER);
  *nameSpace = PrintSchema::PrintSchemaKeywordsNamespace;
  if (custom) {
    *name = postScriptCustom ? u"PSCustomMediaSize" : u"CustomMediaSize";
    return;
  }
  switch (record.pageSizeType) {
    case FormsInfo::kStandard:
    case FormsInfo::kEnvelope:
    case FormsInfo::kFormNameAlias: {
      const Dimension width(Number(static_cast<long>(record.width)), Dimension::TenthsOfMMs);
      const Dimension height(Number(static_cast<long>(record.height)), Dimension::TenthsOfMMs);
      for (PageSizeDictionaryEntry const* entry : dictionary.GetPageSizeEntryRefs(width, height)) {
        if (entry->GetValueEnum() != record.value) continue;
        *name = entry->GetMsPageMediaSizeOptionName();
        if (!entry->IsPredefinedMsOptionName()) *nameSpace = PrintSchema::PrintSchemaUserKeywordsNamespace;
        return;
      }
      return;
    }
    case FormsInfo::kDriverCustom:
      *name = PrivateSizeName("DriverCustomSize_", record);
      *nameSpace = PrintSchema::PrintSchemaUserKeywordsNamespace;
      return;
    case FormsInfo::kUserForm:
      *name = PrivateSizeName("UserForm_", record);
      *nameSpace = PrintSchema::PrintSchemaUserKeywordsNamespace;
      return;
    default:
      TLM_RAISE(E_FAIL);
  }
}

void PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(bool custom, bool postScriptCustom,
                                                           _tag_FormsInfoRec const& record, CXString* name,
                                                           PrintSchema::MsPrintTicketNamespacesEnum* nameSpace) {
  PageSizeDictionary dictionary(nullptr);
  GetMsPageMediaSizeOptionName(custom, postScriptCustom, dictionary, record, name, nameSpace);
}

HRESULT PageMediaSizePtPcHelper::DeletePageMediaSizeAndItsParameterInitsIfExist(PrintTicketXmlDocument& ticket) {
  try {
    CComBSTR keywords = ticket.GetKeywordsNsPrefix();
    CComBSTR feature(kPageMediaSize);
    ticket.DeleteFeatureNodeIfExists(keywords, feature);
    for (const WCHAR* parameter : kPageMediaSizeParameters) {
      CComBSTR name(parameter);
      ticket.DeleteParameterInitNodeIfExists(keywords, name);
    }
    return S_OK;
  } catch (TalmoComException const& e) {
    return ResultOf(e);
  }
}

HRESULT PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(PrintTicketXmlDocument& ticket, bool postScriptCustom,
                                                           PageSizeDictionary& dictionary,
                                                           _tag_FormsInfoRec& record) {
  constexpr const WCHAR* kFunction = u"PageMediaSizePtPcHelper::AddOrReplacePageMediaSize";
  try {
    const bool custom = record.paperNumber == FormsInfo::kCustomPaperNumber;
    CXString optionName;
    auto nameSpace = PrintSchema::PrintSchemaKeywordsNamespace;
    GetMsPageMediaSizeOptionName(custom, postScriptCustom, dictionary, record, &optionName, &nameSpace);
    // Everything new is made unattached first, so that a failure (an empty name: a size the
    // dictionary does not know) leaves the old size in place.
    CComBSTR keywords = ticket.GetKeywordsNsPrefix();
    CComBSTR featureName(kPageMediaSize);
    CComBSTR option(static_cast<LPCWSTR>(optionName));
    ComRef<IXMLDOMElement> feature;
    ComRef<IXMLDOMElement> optionElement;
    TLM_CHECK(ticket.CreateFeatureOptionPair(true, featureName, nameSpace == PrintSchema::PrintSchemaKeywordsNamespace,
                                             option, feature.Out(), optionElement.Out()));
    const int width = static_cast<int>(record.width) * 100;
    const int height = static_cast<int>(record.height) * 100;
    std::vector<ComRef<IXMLDOMElement>> initialisers;
    if (!custom) {
      CComBSTR widthName(u"MediaSizeWidth");
      CComBSTR heightName(u"MediaSizeHeight");
      ticket.AppendChildIntegerScoredProperty(optionElement.Get(), widthName, width);
      ticket.AppendChildIntegerScoredProperty(optionElement.Get(), heightName, height);
    } else {
      auto const* pairs = postScriptCustom ? kPostScriptCustomPairs : kGenericCustomPairs;
      const std::size_t count =
          postScriptCustom ? std::size(kPostScriptCustomPairs) : std::size(kGenericCustomPairs);
      const int values[] = {width, height, 0, 0, 1};
      for (std::size_t i = 0; i < count; ++i) {
        CComBSTR property(pairs[i].property);
        CComBSTR parameter(pairs[i].parameter);
        ticket.AppendChildParameterRefScoredProperty(optionElement.Get(), keywords, property, keywords, parameter);
        initialisers.emplace_back();
        TLM_CHECK(ticket.CreateIntegerParameterInit(keywords, parameter, values[i], initialisers.back().Out()));
      }
    }

    DeletePageMediaSizeAndItsParameterInitsIfExist(ticket);
    ticket.AppendChildToRootNode(feature.Get());
    for (auto const& initialiser : initialisers) ticket.AppendChildToRootNode(initialiser.Get());
    return S_OK;
  } catch (TalmoComException const& e) {
    return ResultOf(e);
  }
}

HRESULT PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(PrintTicketXmlDocument& ticket, bool postScriptCustom,
                                                           _tag_FormsInfoRec& record) {
  PageSizeDictionary dictionary(nullptr);
  return AddOrReplacePageMediaSize(ticket, postScriptCustom, dictionary, record);
}
