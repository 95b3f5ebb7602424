// MediaHandler: after a bundle, the media given by name and the media given by its attributes
// kept consistent within one media context, and the side-coated summary, the coating kind and the
// front and back coatings of one media collection kept consistent.
#include "MediaHandler.h"

#include "BooleanFeatureRef.h"
#include "DataModelFeatureServices.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "OptionFeatureRef.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;

// Takes sets of changed paths by value and consumes them, one media context or collection at a
// time. Each round notes which related features changed, erases them together, and then writes the
// others to match. The tests run in a fixed order that decides which change wins when several
// arrive in one bundle.
constexpr LONG kMedia = 162, kMediaKey = 163, kMediaFrontCoating = 180, kMediaBackCoating = 181,
               kMediaCol = 210, kSidesCoated = 443, kCoating = 444, kEffectiveCol = 477, kByName = 572,
               kName = 573;
constexpr LONG kUnspecified = 5001, kNoCoating = 6930, kGlossy = 6931, kUncoated = 6980, kOneSided = 6981,
               kTwoSided = 6982;

FeatureIdWithContext Below(FeatureIdWithContext const& parent, LONG feature) {
  return FeatureIdWithContext(parent, F(feature));
}

FeatureIdWithContext Sibling(FeatureIdWithContext const& path, LONG feature) {
  // Works on a copy and replaces only the last feature, so the surrounding collection stays the
  // same.
  FeatureIdWithContext sibling(path);
  sibling.SetSettingId(F(feature));
  return sibling;
}

// The option's value, 5001 when it has none.
ValueId Read(OptionFeatureRef const& option) {
  // Callers can compare with kUnspecified alone, since a failed read gives the same result as an
  // unspecified value.
  ValueId value = V(kUnspecified);
  if (!option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return V(kUnspecified);
  return value;
}

void Write(OptionFeatureRef& option, ValueId const& value) { option.SetValue(value, true, false); }

// The media context of a changed name path: the media key sits one collection deeper.
FeatureIdWithContext NameContext(FeatureIdWithContext const& path) {
  std::unique_ptr<FeatureIdWithContext> context = path.GetContext();
  // For X/media-col/media-key the first step gives X/media-col and the second X, the context that
  // the other name features reach in one step. At the job level there is nothing further up to go
  // to.
  if (path.GetSetting().GetFeatureEnum() == kMediaKey && !context->IsFeatJob()) context = context->GetContext();
  return *context;
}

}  // namespace

// Each path has to end in one of the five features derived below. Only those are erased, so
// another kind of path would keep the loop from ending.
void MediaHandler::SynchronizeMediaNameFeatures(PathSet changed) {
  FeatureServices& services = CurrentSettings(u"SynchronizeMediaNameFeatures");
  MassSetScope mass(services);
  while (!changed.empty()) {
    FeatureIdWithContext const X = NameContext(*changed.begin());
    FeatureIdWithContext const mediaPath = Below(X, kMedia), colPath = Below(X, kMediaCol),
                               keyPath = Below(colPath, kMediaKey), byNamePath = Below(X, kByName),
                               namePath = Below(X, kName), effectivePath = Below(Below(X, kEffectiveCol), kMediaCol);
    // Recorded before the erasure, as the decisions below depend on them.
    bool const mediaChanged = changed.count(mediaPath) != 0, colChanged = changed.count(colPath) != 0,
               keyChanged = changed.count(keyPath) != 0, nameChanged = changed.count(namePath) != 0,
               byNameChanged = changed.count(byNamePath) != 0;
    for (FeatureIdWithContext const* sibling : {&mediaPath, &colPath, &keyPath, &byNamePath, &namePath})
      changed.erase(*sibling);
    // The job level's own list of features always exists.
    if (!X.IsFeatJob() && !services.GetListOfFeatures(X).IsSpecified()) continue;

    OptionFeatureRef media = services.GetOptionFeature(mediaPath);
    OptionFeatureRef key = services.GetOptionFeature(keyPath);
    OptionFeatureRef name = services.GetOptionFeature(namePath);
    ListOfFeaturesRef col = services.GetListOfFeatures(colPath);
    ListOfFeaturesRef effective = services.GetListOfFeatures(effectivePath);
    // Without the by-name switch there is no choice to make between name and attributes. Only the
    // media key and the name are mirrored, and the key wins if both changed.
    if (!m_oDataModelServices.IsFeatureSupported(byNamePath, true)) {
      if (!m_bMediaSupportedAtJobLevel) continue;
      if (keyChanged)
        Write(name, Read(key));
      else if (nameChanged)
        Write(key, Read(name));
      continue;
    }
    BooleanFeatureRef byName = services.GetBooleanFeature(byNamePath);
    // Reads the switch anew at each call, because the steps below may have just set it. An
    // unreadable switch counts as false.
    auto readByName = [&byName] {
      bool value = false;
      byName.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      return value;
    };
    // Remembers whether the collection was specified before anything is written here. The later
    // steps need that earlier state, which the calls to SetIsSpecified would hide.
    bool B = col.IsSpecified();
    // A medium given by name beats a collection changed in the same bundle: clearing B keeps the
    // next step from switching back.
    if (mediaChanged && Read(media).GetValueEnum() != kUnspecified) {
      byName.SetValue(true);
      col.SetIsSpecified(false);
      effective.SetIsSpecified(false);
      B = false;
    }
    if (colChanged && B) {
      byName.SetValue(false);
      media.SetIsSpecified(false);
    }
    // The switch is settled by now, so this step clears the losing side and completes the winning
    // one.
    if (mediaChanged || colChanged || byNameChanged) {
      if (readByName()) {
        col.SetIsSpecified(false);
        effective.SetIsSpecified(false);
        ValueId value = Read(media);
        // Choosing by name without a medium falls back to the default. If that is unspecified too,
        // neither the medium nor the name is written.
        if (value.GetValueEnum() == kUnspecified) media.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        if (value.GetValueEnum() != kUnspecified) {
          Write(media, value);
          if (m_bMediaSupportedAtJobLevel) Write(name, value);
        }
      } else {
        media.SetIsSpecified(false);
        col.SetIsSpecified(true);
        effective.SetIsSpecified(true);
        if (m_bMediaSupportedAtJobLevel) Write(name, Read(key));
      }
    }
    if (m_bMediaSupportedAtJobLevel) {
      // B keeps a key from overwriting the name when the collection was not specified or has just
      // lost to the medium.
      if (keyChanged && B) Write(name, Read(key));
      // The name goes to whichever side is active: the medium when choosing by name, otherwise the
      // key. If the key changed too, the name may already hold the key's value from the step
      // above.
      if (nameChanged) {
        if (readByName())
          Write(media, Read(name));
        else
          Write(key, Read(name));
      }
    }
  }
  mass.End();
}

void MediaHandler::SynchronizeMediaCoatingFeatures(PathSet changed) {
  FeatureServices& services = CurrentSettings(u"SynchronizeMediaCoatingFeatures");
  MassSetScope mass(services);
  while (!changed.empty()) {
    // A copy, since the element of the set is erased a few lines further on. Erasing the path
    // itself guarantees that each round shortens the set.
    FeatureIdWithContext const P = *changed.begin();
    FeatureIdWithContext const sidesPath = Sibling(P, kSidesCoated), coatingPath = Sibling(P, kCoating),
                               frontPath = Sibling(P, kMediaFrontCoating), backPath = Sibling(P, kMediaBackCoating);
    bool const sidesChanged = changed.count(sidesPath) != 0, coatingChanged = changed.count(coatingPath) != 0,
               frontChanged = changed.count(frontPath) != 0, backChanged = changed.count(backPath) != 0;
    for (FeatureIdWithContext const* sibling : {&P, &sidesPath, &coatingPath, &frontPath, &backPath})
      changed.erase(*sibling);

    OptionFeatureRef sides = services.GetOptionFeature(sidesPath);
    OptionFeatureRef coating = services.GetOptionFeature(coatingPath);
    OptionFeatureRef front = services.GetOptionFeature(frontPath);
    OptionFeatureRef back = services.GetOptionFeature(backPath);
    ValueId c = Read(coating);
    // A coating kind is needed to fill in the sides. It is made up only if all four features are
    // supported; otherwise this collection is left as it is.
    if (c.GetValueEnum() == kUnspecified) {
      bool const allSupported = m_oDataModelServices.IsFeatureSupported(sidesPath, true) &&
                                m_oDataModelServices.IsFeatureSupported(coatingPath, true) &&
                                m_oDataModelServices.IsFeatureSupported(frontPath, true) &&
                                m_oDataModelServices.IsFeatureSupported(backPath, true);
      if (!allSupported) continue;
      c = V(kGlossy);
      Write(coating, c);
    }
    LONG const s = Read(sides).GetValueEnum();
    // The summary wins over the coating kind, and that over the single sides. One-sided with
    // coating 6931 gives front 6931 and back 6930; two-sided gives 6931 on both.
    if (sidesChanged) {
      if (s == kUnspecified) {
        front.SetIsSpecified(false);
        back.SetIsSpecified(false);
      } else if (s == kUncoated) {
        Write(front, V(kNoCoating));
        Write(back, V(kNoCoating));
      } else if (s == kOneSided) {
        Write(front, c);
        Write(back, V(kNoCoating));
      } else if (s == kTwoSided) {
        Write(front, c);
        Write(back, c);
      }
    } else if (coatingChanged) {
      // A new kind is applied only to sides that the summary calls coated, so an uncoated or
      // unspecified summary leaves front and back alone.
      if (s == kOneSided || s == kTwoSided) Write(front, c);
      if (s == kTwoSided) Write(back, c);
    } else if (frontChanged || backChanged) {
      // Here the summary is derived from the sides: front 6931 with back 6930 gives one-sided
      // (6981) and coating 6931.
      ValueId const f = Read(front);
      if (f.GetValueEnum() == kUnspecified) {
        sides.SetIsSpecified(false);
      } else if (f.GetValueEnum() == kNoCoating) {
        Write(sides, V(kUncoated));
      } else {
        Write(sides, V(Read(back).GetValueEnum() == kNoCoating ? kOneSided : kTwoSided));
        // The coating kind is taken from the front, so the summary and the kind describe the same
        // side.
        Write(coating, f);
      }
    }
  }
  mass.End();
}

void MediaHandler::SynchronizeInserterRelatedFeatures(PathSet changed) {
  // Nothing calls this: the inserter's own changes need no synchronisation of their own.
  changed.clear();
}
