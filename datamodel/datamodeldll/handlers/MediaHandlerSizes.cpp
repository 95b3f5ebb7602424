// MediaHandler: which of the application's, the output and the effective media size wins after a
// bundle of changes, whether the output size is honoured, the scaling that follows, and each
// changed collection's size handed once to the page-size change processing.
#include "MediaHandler.h"

#include <vector>

#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "MassSetScope.h"
#include "OptionFeatureRef.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

// Settles size conflicts after a bundle by comparing the application's and the effective size
// option and deriving the output size from them. Separately, it reduces the changed paths to one
// call of ProcessPageSizeChange for each collection. The set of changed paths drives both; the
// first only reads it, the second removes what it has handled.
constexpr LONG kMediaSize = 164, kSizeOption = 168, kMediaCol = 210, kFitToPage = 219, kEffectiveCol = 477,
               kApplicationCol = 478, kHonorOutputSize = 751, kClientDefaults = 753;
constexpr LONG kUnspecified = 5001, kMixedSizes = 6732, kHonorFalse = 9686;

// The option's value; 5001 when it is unspecified or cannot be read.
ValueId Read(FeatureServices& services, FeatureIdWithContext const& path) {
  ValueId value = V(kUnspecified);
  if (!services.GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return V(kUnspecified);
  return value;
}

void Write(FeatureServices& services, FeatureIdWithContext const& path, ValueId const& value) {
  services.GetOptionFeature(path).SetValue(value, true, false);
}

}  // namespace

// Priority runs from the effective and application sizes to the output size: a changed output
// counts only if neither of the others changed.
void MediaHandler::ProcessMediaSizeDecisions(PathSet const& changed) {
  FeatureServices& services = CurrentSettings(u"ProcessMediaSizeDecisions");
  FeatureIdWithContext const effective = Path({kEffectiveCol, kMediaCol, kSizeOption});
  FeatureIdWithContext const application = Path({kApplicationCol, kMediaCol, kSizeOption});
  FeatureIdWithContext const output = Path({kMediaCol, kSizeOption});
  FeatureIdWithContext const fitToPage = Path({kFitToPage});
  FeatureIdWithContext const honor = Path({kHonorOutputSize});
  bool const effectiveChanged = changed.count(effective) != 0;
  bool const applicationChanged = changed.count(application) != 0;

  MassSetScope mass(services);
  // At most one scaling update runs, for the first match in the order effective, application, fit
  // to page.
  if (effectiveChanged)
    UpdateScaleToValue(effective);
  else if (applicationChanged)
    UpdateScaleToValue(application);
  else if (changed.count(fitToPage) != 0)
    UpdateScaleToValue(fitToPage);

  // Has to precede the reads of both sizes below. With an effective size of 6732, the
  // application's becomes 6732 too, so they compare equal and the output size is not honoured.
  if (effectiveChanged && Read(services, effective).GetValueEnum() == kMixedSizes)
    Write(services, application, V(kMixedSizes));

  if (!applicationChanged && !effectiveChanged) {
    if (changed.count(output) != 0) {
      ValueId const o = Read(services, output);
      // A cleared output size hands control back to the application: its size becomes the
      // effective one. Any other output size is copied to the effective size.
      if (o.GetValueEnum() == kUnspecified) {
        Write(services, effective, Read(services, application));
        Write(services, honor, V(kHonorFalse));
      } else {
        Write(services, effective, o);
      }
    }
  } else {
    ValueId const a = Read(services, application);
    ValueId const e = Read(services, effective);
    if (a.GetValueEnum() == e.GetValueEnum()) Write(services, honor, V(kHonorFalse));
    bool const clientDefaultSize =
        Capabilities(u"ProcessMediaSizeDecisions").IsFeatureSupported(Path({kClientDefaults, kMediaCol, kMediaSize}), true, true);
    // The output size is written if it differs from the application's, or if client defaults carry
    // a media size. With both at 6436 and no such default, it is left unspecified.
    if (clientDefaultSize || e.GetValueEnum() != a.GetValueEnum())
      Write(services, output, e);
    else
      services.GetOptionFeature(output).SetIsSpecified(false);
  }
  mass.End();
}

void MediaHandler::ProcessPageSizeChanges(PathSet& changed) {
  // The paths are copied first, because handling one erases entries from the set and would
  // invalidate an iterator over it.
  std::vector<FeatureIdWithContext> sizes;
  for (FeatureIdWithContext const& path : changed) {
    LONG const leaf = path.GetSetting().GetFeatureEnum();
    if (leaf == kMediaSize || leaf == kSizeOption) sizes.push_back(path);
  }
  for (FeatureIdWithContext const& path : sizes) {
    if (changed.count(path) == 0) continue;  // its collection was handled already
    ProcessPageSizeChangeOf(path, changed);
  }
}

// Expects at least one of the two sibling paths to be in the set.
void MediaHandler::ProcessPageSizeChangeOf(FeatureIdWithContext const& path, PathSet& changed) {
  FeatureIdWithContext mediaSize(path), sizeOption(path);
  mediaSize.SetSettingId(F(kMediaSize));
  sizeOption.SetSettingId(F(kSizeOption));
  // Chosen before the erasures, which remove the evidence. If both siblings changed, the media
  // size is reported, and erasing both makes the caller skip the second.
  FeatureIdWithContext const* which = changed.count(mediaSize) != 0 ? &mediaSize : &sizeOption;
  changed.erase(mediaSize);
  changed.erase(sizeOption);
  ProcessPageSizeChange(which, &mediaSize, &sizeOption);
}
