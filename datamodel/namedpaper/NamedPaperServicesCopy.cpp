// NamedPaperServices: copying a named paper from one setting path to another (into the job, a
// cover or insert, the editor's scratch collection, or back into an entry): by name alone, or
// attribute by attribute where the destination supports them, with the list it came from.
#include <optional>

#include "DataModelFeatureServices.h"
#include "Dimension.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItem.h"
#include "NamedPaperServices.h"
#include "Settings.h"

using namespace named_paper;

namespace {

/// The option members copied after the coating, in their order.
constexpr LONG kLaterOptions[] = {kMediaGrain, kMediaTooth, kMediaDescription, kMediaRecycled, kMediaPrePrinted,
                                  kMediaType};

// Every status other than SETTING_SPECIFIED becomes kUnspecifiedValue, so a caller can write the
// result straight on, and an option the source lacks then overwrites the destination's old value
// with unspecified.
ValueId ReadOption(Settings const& settings, FeatureIdWithContext const& path) {
  ValueId value = Value(kUnspecifiedValue);
  if (settings.GetOptionValue(path, value) != Settings::SETTING_SPECIFIED) return Value(kUnspecifiedValue);
  return value;
}

// Absence is kept apart from a stored 0: only a specified integer, zero included, gives a value.
std::optional<int> ReadInteger(Settings const& settings, FeatureIdWithContext const& path) {
  int value = 0;
  if (settings.GetIntegerValue(path, value) != Settings::SETTING_SPECIFIED) return std::nullopt;
  return value;
}

std::optional<Dimension> ReadDimension(Settings const& settings, FeatureIdWithContext const& path) {
  Dimension value;
  if (settings.GetDimensionValue(path, value) != Settings::SETTING_SPECIFIED) return std::nullopt;
  return value;
}

// The job's root is ruled out first; its feature is not asked for.
bool IsListEntry(FeatureIdWithContext const& path) {
  return !path.IsFeatJob() && path.GetFeatureId().GetFeatureEnum() == kMediaColDatabase;
}

}  // namespace

// Reads the source's name, coating and info, settles between name and attributes, then writes. The
// destination decides through `supported` what most writes may touch; the size dimensions are
// written without that check.
void NamedPaperServices::CopyNamedPaperSettings(FeatureIdWithContext const& source,
                                                FeatureIdWithContext const& destination) {
  FeatureServices& services = Services();
  Settings& settings = GetSettings();
  // Opened before the first write and ended after the last, so the writes of one copy share one
  // scope. A new write belongs before End().
  MassSetScope mass(services);
  bool const sourceIsEntry = IsListEntry(source);
  bool const destinationIsEntry = IsListEntry(destination);
  // Matters only for the effective size option near the end of the attribute copy.
  bool const destinationIsTrayTemp =
      !destination.IsFeatJob() && destination.GetFeatureId().GetFeatureEnum() == kPclTrayTempCol;
  auto supported = [&services](FeatureIdWithContext const& path) { return services.IsFeatureSupported(path, true); };
  FeatureIdWithContext const from = Below(source, {kMediaCol});
  FeatureIdWithContext const to = Below(destination, {kMediaCol});

  // What the source holds.
  ValueId const name = ReadOption(settings, sourceIsEntry ? Below(from, {kMediaKey}) : Below(source, {kMediaOrMediaKeyName}));
  ValueId const sidesCoated = ReadOption(settings, Below(from, {kSidesCoated}));
  // Unspecified sides count as uncoated. With kUncoated and a stored high-gloss kCoating,
  // `coating` stays unspecified; with kOneSided the high gloss is read and carried.
  bool const coated = sidesCoated.GetValueEnum() != kUnspecifiedValue && sidesCoated.GetValueEnum() != kUncoated;
  ValueId const coating = coated ? ReadOption(settings, Below(from, {kCoating})) : Value(kUnspecifiedValue);
  CXString info;
  // A source in the editor's collection keeps its info in kMediaInfoPriv directly below
  // kNewEditCol, not in the media description.
  bool const hasInfo =
      settings.GetStringValue(source.StartsWith(PathOf(kNewEditCol)) ? Below(PathOf(kNewEditCol), {kMediaInfoPriv})
                                                                     : Below(from, {kMediaInfo}),
                              info) == Settings::SETTING_SPECIFIED;
  // An explicit flag wins, even when false: a name-only paper that says no is copied by attribute.
  // Only without a flag does IsNameOnly decide.
  bool byName = false;
  if (settings.GetBooleanValue(Below(source, {kUseMediaByName}), byName) != Settings::SETTING_SPECIFIED)
    byName = NamedPaperItem(settings, source).IsNameOnly();

  // Written whether the paper goes by name or by its attributes.
  FeatureIdWithContext const useByName = Below(destination, {kUseMediaByName});
  if (supported(useByName)) settings.SetBooleanValue(useByName, byName);
  // Unlike the options, missing info is not written, so the destination keeps the info it had.
  if (hasInfo && supported(Below(to, {kMediaInfo}))) settings.SetStringValue(Below(to, {kMediaInfo}), info);

  // The name goes to one place only: kMedia where supported, otherwise the key in the media
  // description. No other attribute is written in this branch.
  if (byName) {
    FeatureIdWithContext const media = Below(destination, {kMedia});
    if (supported(media))
      settings.SetOptionValue(media, name);
    else if (supported(Below(to, {kMediaKey})))
      settings.SetOptionValue(Below(to, {kMediaKey}), name);
  } else {
    services.GetListOfFeatures(destination).SetIsSpecified(true);
    auto copyOption = [&](LONG member) {
      FeatureIdWithContext const target = Below(to, {member});
      if (supported(target)) settings.SetOptionValue(target, ReadOption(settings, Below(from, {member})));
    };
    // An integer has no unspecified value to write, so a missing one clears the target's mark
    // instead: a source count of 3 replaces 5, while a source without a count leaves it
    // unspecified.
    auto copyInteger = [&](LONG member) {
      FeatureIdWithContext const target = Below(to, {member});
      if (!supported(target)) return;
      std::optional<int> const value = ReadInteger(settings, Below(from, {member}));
      if (value)
        settings.SetIntegerValue(target, *value);
      else
        settings.SetIsSpecified(target, false);
    };
    if (supported(Below(to, {kMediaKey}))) settings.SetOptionValue(Below(to, {kMediaKey}), name);
    copyOption(kMediaColor);
    copyInteger(kMediaOrderCount);
    copyOption(kMediaHoleCount);
    copyInteger(kMediaWeightMetric);
    // Support for kSidesCoated alone admits all four coating members. The front and back coatings
    // are copied as stored; only kCoating went through the `coated` test.
    if (supported(Below(to, {kSidesCoated}))) {
      settings.SetOptionValue(Below(to, {kSidesCoated}), sidesCoated);
      settings.SetOptionValue(Below(to, {kMediaFrontCoating}), ReadOption(settings, Below(from, {kMediaFrontCoating})));
      settings.SetOptionValue(Below(to, {kMediaBackCoating}), ReadOption(settings, Below(from, {kMediaBackCoating})));
      settings.SetOptionValue(Below(to, {kCoating}), coating);
    }
    for (LONG member : kLaterOptions) copyOption(member);
    // The size is written wherever it goes: a paper without one leaves the destination's size
    // and marks its size option unspecified.
    for (LONG dimension : {kXDimension, kYDimension}) {
      // Width and height are handled separately, so one missing dimension is enough to unspecify
      // the size option while the other is still written.
      std::optional<Dimension> const value = ReadDimension(settings, Below(from, {kMediaSize, dimension}));
      if (value)
        settings.SetDimensionValue(Below(to, {kMediaSize, dimension}), *value);
      else
        settings.SetIsSpecified(Below(to, {kMediaSizeOption}), false);
    }
    FeatureIdWithContext const effectiveType = Below(destination, {kEffectiveCol, kMediaCol, kMediaType});
    if (supported(effectiveType))
      settings.SetOptionValue(effectiveType, ReadOption(settings, Below(source, {kEffectiveCol, kMediaCol, kMediaType})));
    // The tray's scratch collection keeps its own effective size option: with ledger there and
    // letter in the paper, it stays ledger, whereas the job takes letter.
    FeatureIdWithContext const effectiveSize = Below(destination, {kEffectiveCol, kMediaCol, kMediaSizeOption});
    if (!destinationIsTrayTemp && supported(effectiveSize))
      settings.SetOptionValue(effectiveSize,
                              ReadOption(settings, Below(source, {kEffectiveCol, kMediaCol, kMediaSizeOption})));
  }

  // The origin is recorded only when a paper leaves a list. A copy into an entry, or between two
  // places outside the lists, leaves the destination's origin as it was.
  if (sourceIsEntry && !destinationIsEntry) {
    FeatureIdWithContext const origin = Below(destination, {kListOrigin});
    if (supported(origin))
      settings.SetOptionValue(origin, Value(IsInsideUserList(source) ? kNamedPaperUser : kNamedPaperPrinter));
  }
  mass.End();
}
