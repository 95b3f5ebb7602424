// The CBR settings tree of the restriction tests: a restrictions document imported through the
// CBR translator, builders of its elements, and a product-string loader with texts of its own.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../translators/tests/TranslatorModel.h"
#include "ByteBuffer.h"
#include "CbrTranslator.h"
#include "ProductData.h"
#include "ProductStringLoader.h"

namespace cbr_model {

using namespace translator_model;
using numbered_path::Path;

constexpr LONG kRestrictions = 609, kContext = 610;

inline std::string Head() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GetPrintContextBasedRestrictionsResponse "
         "cpss-version=\"2.06\" version=\"2.0\">";
}
inline std::string Tail() { return "</GetPrintContextBasedRestrictionsResponse>"; }

/// `<name syntax="...">text</name>`.
inline std::string Element(std::string const& name, std::string const& syntax, std::string const& text) {
  return "<" + name + " syntax=\"" + syntax + "\">" + text + "</" + name + ">";
}
inline std::string Keywords(std::string const& name, std::initializer_list<std::string> values) {
  std::string items;
  for (std::string const& value : values) items += Element("value", "keyword", value);
  return Element(name, "1setOf", items);
}
inline std::string Range(int lower, int upper) {
  return Element("value", "rangeOfInteger",
                 Element("lower-bound", "integer", std::to_string(lower)) +
                     Element("upper-bound", "integer", std::to_string(upper)));
}

/// One "job-creation-times" item: the days (none: the element is left out) and the periods.
inline std::string TimeEntry(std::initializer_list<std::string> days, std::vector<std::pair<int, int>> const& periods) {
  std::string body = days.size() ? Keywords("days-of-week", days) : std::string();
  if (!periods.empty()) {
    std::string ranges;
    for (auto const& [lower, upper] : periods) ranges += Range(lower, upper);
    body += Element("day-time-periods", "1setOf", ranges);
  }
  return Element("value", "collection", body);
}

/// A document of one restriction whose context holds `context`.
inline std::string OneContext(std::string const& context, std::string const& rest = {}) {
  return Head() +
         Element("context-based-restrictions", "1setOf",
                 Element("value", "collection", Element("context", "collection", context) + rest)) +
         Tail();
}

/// The context of the first restriction.
inline FeatureIdWithContext FirstContext() { return Path({kRestrictions, -1, kContext}); }

/// A CBR settings tree over the driver's dictionaries, filled by importing documents.
struct CbrSettings {
  CbrSettings() : model(SETTINGS_CBRS, IOECONTEXT_EXCLUSIVE) {}
  void Import(std::string const& xml) {
    CbrTranslator translator(model.Filter(FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE), model.creator, model.policies,
                             model.upgrades, model.settings);
    ByteBuffer bytes;
    bytes.assign(xml.begin(), xml.end());
    translator.ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE);
  }
  Model model;
};

/// Product strings of the tests' own: "[number]" for texts, the value's keyword for values
/// ("Monday" style names for the weekdays), "<feature>" for features.
struct FakeStrings : ProductStringLoader {
  FakeStrings() : ProductStringLoader(product) {}
  CXString LoadStringW(UINT id) const override {
    auto own = texts.find(id);
    if (own != texts.end()) return CXString(own->second.c_str());
    return CXString(("[" + std::to_string(id) + "]").c_str());
  }
  CXString GetStringForFeature(LONG feature) const override {
    auto own = features.find(feature);
    return CXString((own != features.end() ? own->second : "<" + std::to_string(feature) + ">").c_str());
  }
  CXString GetStringForValue(LONG value) const override {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (value >= 8775 && value <= 8781) return CXString(kDays[value - 8775]);
    return ValueId(static_cast<tagValueEnum>(value)).GetValueName();
  }
  ProductData product;
  std::map<UINT, std::string> texts{{41006, "all day"}, {41016, "every day"}, {41003, "Restricted at:"}};
  std::map<LONG, std::string> features;
};

}  // namespace cbr_model
