// The two base drivers' module names, private-part layouts and feature tables.
#include "BaseDriverKind.h"

#include "tlmwin/text.h"

namespace {

// Holds the constant tables that describe the two base drivers, and the lookups over them. A
// module's file name selects a kind, a keyword finds a feature in it, and the feature's position
// in its table picks the byte of the private part that stores the choice. That byte is an index
// into the option list, so reordering a list or table changes what stored DEVMODEs mean.
constexpr char const* kPclStapling[] = {"None", "TopLeft", "TwoLeft"};
constexpr char const* kPclBins[] = {"Auto", "Upper", "Lower"};
constexpr char const* kPclResolutions[] = {"600dpi", "1200dpi"};
constexpr BaseDriverFeature kPclFeatures[] = {
    {"Stapling", kPclStapling, 0}, {"OutputBin", kPclBins, 0}, {"Resolution", kPclResolutions, 0}};

constexpr char const* kPsStapling[] = {"None", "TopLeft"};
constexpr char const* kPsBins[] = {"Auto", "Upper"};
constexpr char const* kPsLevels[] = {"Level2", "Level3"};
constexpr BaseDriverFeature kPsFeatures[] = {
    {"Stapling", kPsStapling, 0}, {"OutputBin", kPsBins, 0}, {"PSLevel", kPsLevels, 1}};

// PCL: 128 bytes, the plug-in's offset at 114 where the plug-in looks first.
constexpr BaseDriverKind kPcl{u"unidrvui.dll", 0x55444254 /* "TBDU" */, 128, 8, 12, 114, kPclFeatures};
// PostScript: 32 bytes, the plug-in's offset at 8, where the plug-in looks second.
constexpr BaseDriverKind kPostScript{u"ps5ui.dll", 0x53444254 /* "TBDS" */, 32, 12, 16, 8, kPsFeatures};

// Folds only A to Z, so 'U' (85) matches 'u' (117); other characters must be identical.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
    char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The result points into the kind's own table, which IndexOf needs when it subtracts the table's
// start.
BaseDriverFeature const* BaseDriverKind::Feature(std::string_view keyword) const {
  for (BaseDriverFeature const& feature : features)
    if (keyword == feature.keyword) return &feature;
  return nullptr;
}

BaseDriverKind const& BaseDriverKind::Pcl() { return kPcl; }
BaseDriverKind const& BaseDriverKind::PostScript() { return kPostScript; }

BaseDriverKind const* BaseDriverKind::ForModule(std::u16string_view fileName) {
  for (BaseDriverKind const* kind : {&kPcl, &kPostScript})
    if (SameNoCase(fileName, kind->moduleName)) return kind;
  return nullptr;
}

BYTE SelectedOption(BaseDriverKind const& kind, BYTE const* part, std::size_t feature) {
  BaseDriverFeature const& f = kind.features[feature];
  BYTE stored = part[kind.optionsOffset + feature];
  // For PSLevel a stored 0 gives Level2, while a stored 7 is past the two options and gives the
  // default 1, Level3.
  return stored < f.options.size() ? stored : f.defaultOption;
}
