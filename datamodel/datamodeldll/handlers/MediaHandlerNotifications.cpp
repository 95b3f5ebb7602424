// MediaHandler as an observer: one notification dispatched by its kind and the priority it came
// with, the working sets a bundle fills, and the reactions to changes of the current and the
// default settings and to the delayed media-attribute changes.
#include "MediaHandler.h"

#include <algorithm>

#include "DataModelFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "EventWithFeatureNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesItemId.h"
#include "ListOfValuesRef.h"
#include "MassSetScope.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

constexpr LONG kAny = 1, kMedia = 162, kMediaKey = 163, kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173,
               kMediaType = 175, kMediaColor = 174, kMediaDescription = 177, kMediaFrontCoating = 180,
               kMediaBackCoating = 181, kMediaCol = 210, kSizeUnits = 238, kSidesCoated = 443,
               kCoating = 444, kEffectiveCol = 477, kApplicationCol = 478, kByName = 572, kName = 573,
               kListOrigin = 579, kHonorOutputSize = 751, kTrimDefault = 2275, kMediaColDatabase = 567,
               kUserPaperCol = 569;
constexpr LONG kUnspecified = 5001, kHonorFalse = 9686, kProfessionalMff = 7824, kProfessionalPlusMff = 7942,
               kSingleEngine = 8661, kPackNotInstalled = 8680, kPostFuserInserter = 8260, kInserterInstalled = 8301;
// Priorities a notification arrives with. ProcessBundle routes kEnforcement and kDelayed to
// methods of their own, and kFeatureSync ends the first-sync phase in ProcessNotification. An
// observer registered here has to be unregistered with the same priority, path and change kind.
constexpr unsigned int kSupportedSync = 26002, kEnforcement = 26004, kFeatureSync = 26007, kDelayed = 26018;
constexpr double kThreshold = 0.499999;

FeatureId Named(char16_t const* name) { return FeatureId(CXString(name)); }

FeatureIdWithContext Below(FeatureIdWithContext const& parent, FeatureId const& feature) {
  return FeatureIdWithContext(parent, feature);
}
FeatureIdWithContext Below(FeatureIdWithContext const& parent, LONG feature) { return Below(parent, F(feature)); }
// Dereferences the context without a test, so the path must have one.
// ClearNameIfMediaAttributesChanged therefore checks IsFeatJob before each step up.
FeatureIdWithContext Parent(FeatureIdWithContext const& path) { return *path.GetContext(); }
// Builds a path from feature names, outermost first, for features that have no number among the
// constants above.
FeatureIdWithContext Names(std::initializer_list<char16_t const*> names) {
  FeatureIdWithContext path;
  for (char16_t const* name : names) path.PushFeature(Named(name));
  return path;
}
FeatureIdWithContext AnyPath(std::initializer_list<LONG> features) {
  FeatureIdWithContext path(F(kAny));
  for (LONG feature : features) path.PushFeature(F(feature));
  return path;
}
// Gives 0 for the job itself, which has no setting to ask for. No feature constant here is 0, so
// the job matches none of the comparisons or switch cases.
LONG Leaf(FeatureIdWithContext const& path) { return path.IsFeatJob() ? 0 : path.GetSetting().GetFeatureEnum(); }
bool Contains(FeatureIdWithContext const& path, LONG feature) { return path.Contains(F(feature)); }
bool Contains(FeatureIdWithContext const& path, char16_t const* name) { return path.Contains(Named(name)); }

// Folds a failed read into kUnspecified and drops whatever GetValue left behind, so callers
// compare one enum instead of also testing a result. An option that holds kUnspecified and one
// that could not be read look the same to them.
ValueId Read(OptionFeatureRef const& option) {
  ValueId value = V(kUnspecified);
  if (!option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return V(kUnspecified);
  return value;
}

FeatureIdWithContext EffectiveSizeOption() { return Path({kEffectiveCol, kMediaCol, kSizeOption}); }
FeatureIdWithContext InstalledOption(char16_t const* name) { return Names({u"installable-options-actual-col", name}); }

}  // namespace

// The casts pick one branch only. An event with a feature whose number lies outside 21028 to 21032
// ends here and is not passed on to ProcessPlainEvent.
void MediaHandler::ProcessNotification(INotification const& notification, unsigned int priority) {
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    ProcessBundle(*bundle, priority);
  } else if (auto const* withFeature = dynamic_cast<EventWithFeatureNotification const*>(&notification)) {
    LONG const event = withFeature->GetEventId().GetEventEnum();
    if (event >= 21028 && event <= 21032) ProcessCustomSizeEvent(*withFeature);
  } else if (auto const* event = dynamic_cast<EventNotification const*>(&notification)) {
    ProcessPlainEvent(*event);
  }
  // Cleared after the dispatch, so the whole first kFeatureSync notification is still handled with
  // the flag set. One that comes before the current settings exist does not count as the first.
  if (priority == kFeatureSync && m_pServices != nullptr) m_bFirstFeatureSync = false;
}

// Works in two phases. The loop handles default settings at once but lets current-settings changes
// fill the sets in Call. The synchronizing steps run after the loop, when the whole bundle has
// been seen, so several related changes are settled together and not one by one.
void MediaHandler::ProcessBundle(NotificationBundle const& bundle, unsigned int priority) {
  if (priority == kEnforcement) return ProcessRequiredFeatureEnforcement(bundle);
  if (priority == kDelayed) return ProcessDelayedChanges(bundle);
  // The sets live for one bundle only; nothing collected here carries over to the next
  // notification.
  Call call;
  for (NotificationBundleIterator it = bundle.GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr) continue;
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(change->GetSettingIdWithContext());
    switch (change->GetSettingsInstanceId().GetSettingsEnum()) {
      case SETTINGS_DEFAULT: ProcessDefaultSettingsChange(path); break;
      case SETTINGS_CURRENT: ProcessCurrentSettingsChange(path, call); break;
      case SETTINGS_CAPABILITIES: ProcessCapabilitiesChange(path, change->GetFeatureChangeId(), call); break;
      default: break;
    }
  }
  // Names come first, then coatings, then the size decisions, and the general drain last. The last
  // two share call.all, so what the size decisions do to that set determines what is left to
  // drain.
  if (!call.names.empty()) SynchronizeMediaNameFeatures(call.names);
  if (!call.coating.empty()) SynchronizeMediaCoatingFeatures(call.coating);
  if (m_pServices == nullptr) return;  // the size decisions work on the current settings
  // Without the application services there are no page sizes to decide between.
  if (m_pApplication != nullptr) ProcessMediaSizeDecisions(call.all);
  DrainAllChanges(call.all);
}

// A work list that runs until it is empty. The handlers receive the set itself and can add paths
// to it, which later passes then pick up. Each pass takes one path out, so the loop ends once the
// handlers stop adding new ones. Paths come in the set's order, not in the order of the changes.
void MediaHandler::DrainAllChanges(PathSet& changed) {
  while (!changed.empty()) {
    // A copy, because the handler may alter the set while the path is still needed for the erase
    // below.
    FeatureIdWithContext const path = *changed.begin();
    switch (Leaf(path)) {
      case kMediaSize:
      case kSizeOption:
        if (m_pApplication != nullptr) ProcessPageSizeChangeOf(path, changed);
        break;
      case kMediaType:
      case 176:  // media-order-count
      case 178:  // media-hole-count
      case 179:  // media-weight-metric
      case kMediaFrontCoating:
      case 182:  // media-tooth
      case 184:  // media-pre-printed
      case 185:  // media-recycled
        ProcessEffectiveMediaType(path, changed);
        break;
      default: break;
    }
    // Erased by value and only after the handler ran. A path that its own handler inserts again is
    // still present at that moment, so it goes with this erase and does not start another round.
    changed.erase(path);
  }
}

// Keeps media given by name and media given as a collection from both being specified: when kMedia
// changed and is specified, the collection beside it is made unspecified. It runs only for
// kEnforcement bundles, which the events 21120 and 21121 switch on and off.
void MediaHandler::ProcessRequiredFeatureEnforcement(NotificationBundle const& bundle) {
  FeatureServices& services = CurrentSettings(u"ProcessNotification");
  for (NotificationBundleIterator it = bundle.GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr) continue;
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(change->GetSettingIdWithContext());
    if (Leaf(path) != kMedia) continue;
    if (!services.GetOptionFeature(Path({kMedia})).IsSpecified()) continue;
    // Replacing the last element of the copied path addresses the collection in the same context
    // as the changed media, so X/kMedia becomes X/kMediaCol.
    FeatureIdWithContext col(path);
    col.SetSettingId(F(kMediaCol));
    services.GetListOfFeatures(col).SetIsSpecified(false);
  }
}

// Sorts the delayed changes: those of the application, effective and tray paths get their own
// reaction or none, and what remains counts as a changed media attribute. A path that should not
// clear the chosen media name must be caught by a branch before the last one.
void MediaHandler::ProcessDelayedChanges(NotificationBundle const& bundle) {
  PathSet attributes;
  FeatureIdWithContext const applicationSize = Path({kApplicationCol, kMediaCol, kSizeOption});
  FeatureIdWithContext const effectiveType = Path({kEffectiveCol, kMediaCol, kMediaType});
  FeatureIdWithContext const tray = Below(Path({kMediaCol}), Named(u"input-tray"));
  FeatureIdWithContext const trayTemp = Below(Below(Below(Names({u"tlmd-ui-pcl-tray-temp-col"}), kEffectiveCol), kMediaCol),
                                               kSizeOption);
  for (NotificationBundleIterator it = bundle.GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr) continue;
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(change->GetSettingIdWithContext());
    LONG const instance = change->GetSettingsInstanceId().GetSettingsEnum();
    // Under the application's collection only the size option has an effect. The other paths there
    // stop in this branch too, so they are not taken for media attributes.
    if (Contains(path, kApplicationCol)) {
      if (path.IsEqual(applicationSize)) ProcessApplicationSizeChange();
    } else if (path.StartsWith(FeatureIdWithContext(F(kEffectiveCol)))) {
      // The job's effective collection: its offered types make the tray mapping anew, on the
      // application services' next question.
      if (path.IsEqual(effectiveType) && instance == SETTINGS_CAPABILITIES && m_pApplication != nullptr)
        m_pApplication->ClearTrayMappings(false);
    } else if (path.IsEqual(trayTemp)) {
      // This path has kEffectiveCol inside it but does not start with it, so the branch above
      // misses it. Without a branch of its own it would land among the attributes and could clear
      // the media name.
      continue;
    } else if (path.IsEqual(tray)) {
      // A capability change of the tray leaves both registrations in place; the wait goes on for a
      // change of the current value.
      if (instance != SETTINGS_CURRENT) continue;
      ProcessTrayChange();
      // The tray reaction is meant for one change: once it has run, the delayed observation of the
      // tray is dropped, and with it that of the effective media type's capabilities.
      m_oDataModelServices.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), tray,
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kDelayed);
      m_oDataModelServices.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), effectiveType,
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kDelayed);
    } else {
      attributes.insert(path);
    }
  }
  // A bundle that held only application, effective or tray paths stops here and leaves the name
  // and the effective size option's specified state alone.
  if (attributes.empty()) return;
  ClearNameIfMediaAttributesChanged(attributes);
  CurrentSettings(u"ProcessNotification").GetOptionFeature(EffectiveSizeOption()).SetIsSpecified(true);
}

// Media chosen by name no longer fits once one of its attributes was changed by hand, so the name
// is made unspecified in the context the attribute belongs to. The contexts are gathered in a set
// first, so several changed attributes of one collection clear its name once.
void MediaHandler::ClearNameIfMediaAttributesChanged(PathSet const& changed) {
  FeatureServices& services = CurrentSettings(u"ClearNameIfMediaAttributesChanged");
  PathSet contexts;
  for (FeatureIdWithContext const& path : changed) {
    // A changed name is not a changed attribute.
    if (path.IsFeatJob() || Leaf(path) == kName) continue;
    // Climbs from the attribute to the owner of the collection. X/kMediaCol/kMediaType gives X,
    // and X/kEffectiveCol/kMediaCol/kMediaType also gives X, because the name stands beside the
    // effective collection and not inside it.
    FeatureIdWithContext context = Parent(path);
    if (!context.IsFeatJob() && Leaf(context) == kMediaCol) context = Parent(context);
    if (!context.IsFeatJob() && Leaf(context) == kEffectiveCol) context = Parent(context);
    // Where the media collection is unspecified the media is given by name (choosing it by name
    // made the collection unspecified): its attributes do not describe it.
    if (!services.GetListOfFeatures(Below(context, kMediaCol)).IsSpecified()) continue;
    contexts.insert(context);
  }
  MassSetScope mass(services);
  for (FeatureIdWithContext const& context : contexts) {
    for (LONG feature : {kMedia, kName}) {
      OptionFeatureRef option = services.GetOptionFeature(Below(context, feature));
      // Only a specified option is written, so a context without a name gets no change of its own.
      if (option.IsSpecified()) option.SetIsSpecified(false);
    }
  }
  mass.End();
}

void MediaHandler::StreamlineNamedPaperImport(bool printerPapers) {
  // An imported paper without a name (a scratch paper an earlier editor left in a stock file) can
  // be neither listed nor chosen: it goes, and so it is not written back either.
  FeatureServices& services = CurrentSettings(u"StreamlineNamedPaperImport");
  FeatureIdWithContext const list = printerPapers ? Path({kMediaColDatabase}) : Path({kUserPaperCol, kMediaColDatabase});
  ListOfValuesRef papers = services.GetListOfValues(list);
  if (!papers.IsSpecified()) return;
  // Indexes are gathered first and deleted in one call. Deleting inside the loop would change the
  // list while it is being walked by position and make count stale.
  std::vector<std::uint32_t> unnamed;
  std::uint32_t const count = papers.GetNumItems();
  for (std::uint32_t index = 0; index < count; ++index) {
    FeatureIdWithContext name(list);
    name.PushListOfValuesItemId(ListOfValuesItemId(index));
    name.PushFeature(F(kMediaCol));
    name.PushFeature(F(kMediaKey));
    // Starts as kUnspecified, so a read that leaves the value untouched counts as a missing name,
    // just as a stored kUnspecified does.
    ValueId value(static_cast<DataModelIds::tagValueEnum>(kUnspecified));
    services.GetOptionFeature(name).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    if (value.GetValueEnum() == kUnspecified) unnamed.push_back(index);
  }
  if (!unnamed.empty()) papers.DeleteSpecificItems(unnamed);
}

void MediaHandler::ProcessPlainEvent(EventNotification const& event) {
  FeatureIdWithContext const anyMedia = AnyPath({kMedia});
  switch (event.GetEventId().GetEventEnum()) {
    // This event and the next form a pair: the first starts the enforcement of kMedia changes and
    // the second ends it. Their arguments must stay identical, or the registration would outlive
    // the second event.
    case 21120:
      m_oDataModelServices.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), anyMedia,
                                            FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kEnforcement);
      break;
    case 21121:
      m_oDataModelServices.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), anyMedia,
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kEnforcement);
      break;
    case 21150: StreamlineNamedPaperImport(true); break;
    case 21151: StreamlineNamedPaperImport(false); break;
    case 21152: ProcessSavedSettingsImport(); break;
    default: break;
  }
}

// ---- Default and current settings ---------------------------------------------------------------

void MediaHandler::ProcessDefaultSettingsChange(FeatureIdWithContext const& path) {
  // Paths inside the effective collection are refused because the method writes its result there;
  // otherwise its own write would come back as a new change.
  if (Leaf(path) != kMediaType || Contains(path, kEffectiveCol) || m_pIntegrator == nullptr) return;
  ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
  ValueId value = V(kUnspecified);
  // A default that reads as kUnspecified is treated like no default at all.
  bool const found = defaults.GetOptionFeature(path).GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
                     value.GetValueEnum() != kUnspecified;
  // Two steps up leave the media type and its collection. X/kMediaCol/kMediaType thus gives X, and
  // the default is copied to X/kEffectiveCol/kMediaCol/kMediaType.
  FeatureIdWithContext const owner = Parent(Parent(path));
  OptionFeatureRef target = defaults.GetOptionFeature(Below(Below(Below(owner, kEffectiveCol), kMediaCol), kMediaType));
  // Without a usable default the target is still written, with kUnspecified and false, so an
  // earlier effective default does not linger.
  target.SetValue(found ? value : V(kUnspecified), found, false);
}

void MediaHandler::ProcessCurrentSettingsChange(FeatureIdWithContext const& path, Call& call) {
  // Entries of the media database contain the same media features as the job. Without this test,
  // filling the database would be taken for changes of the chosen media.
  if (path.IsFeatJob() || Contains(path, u"media-col-database")) return;
  LONG const leaf = Leaf(path);
  if (Contains(path, kEffectiveCol)) {
    // Inside the effective collection only these features lead to further work; the others are
    // dropped before the settings are even fetched.
    static constexpr LONG kPassing[] = {kMediaSize, kSizeOption, kX, kY, kMediaType, kMediaCol};
    if (std::find(std::begin(kPassing), std::end(kPassing), leaf) == std::end(kPassing)) return;
  }
  // Throws when the current settings do not exist yet. It stands after the filters, so an ignored
  // path does not need them.
  FeatureServices& services = CurrentSettings(u"ProcessNotification");
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessNotification");
  FeatureIdWithContext const parent = Parent(path);

  // The booklet trim range follows the job's effective length: half the sheet, less a margin.
  FeatureIdWithContext const trim = Names({u"finishings-col", u"booklet-making", u"booklet-trim-width"});
  if (path.IsEqual(Path({kEffectiveCol, kMediaCol, kMediaSize, kY})) && capabilities.IsFeatureSupported(trim, true, true) &&
      capabilities.IsFeatureSupported(Path({kTrimDefault}), true, true)) {
    // Worked in thousandths of a millimetre. A length of 297000 gives h = 148500, a trim range
    // from 128500 to 146500 and a default of 140500. The default is 8 mm below half the sheet and
    // so lies inside the range.
    Dimension length;
    if (services.GetDimensionFeature(path).GetValue(length, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) {
      LONG const n = length.GetValue(Dimension::ThousandthsOfMMs).GetIntValue(kThreshold);
      // Halves downwards for negative numbers as well: -3 gives -2, where plain integer division
      // would give -1.
      LONG const h = n >= 0 ? n / 2 : -((-n + 1) / 2);
      auto mm = [](LONG thousandths) { return Dimension(Number(thousandths), Dimension::ThousandthsOfMMs); };
      capabilities.SetDimensionRange(trim, mm(h - 20000), mm(h - 2000));
      services.GetDimensionFeature(Path({kTrimDefault})).SetValue(mm(h - 8000));
      if (m_pIntegrator != nullptr)
        m_pIntegrator->GetSupplementalDefaultSettings().GetDimensionFeature(trim).SetValue(mm(h - 8000));
    }
  }
  // DrainAllChanges has no case for a single side, so the size that owns the side is queued as
  // well; that entry is what starts the page size handling.
  if ((leaf == kX || leaf == kY) && !parent.IsFeatJob()) call.all.insert(parent);

  FeatureIdWithContext const outputUnit = InstalledOption(u"installable-output-delivery-unit-actual");
  FeatureIdWithContext const pack = InstalledOption(u"installable-productivity-pack-actual");
  FeatureIdWithContext const engine = InstalledOption(u"installable-print-engine-actual");
  FeatureIdWithContext const inserter = InstalledOption(u"installable-inserter-unit-actual");
  // Removes the given members in those contexts that support the marker feature. The contexts are
  // copied to a list before anything is removed, and each is tested again when its turn comes. A
  // member is a path relative to the context and can be several levels deep.
  auto removeInEveryContext = [&](FeatureId const& marker, std::initializer_list<FeatureIdWithContext> members) {
    std::vector<FeatureIdWithContext> contexts;
    capabilities.GetAllSupportedContextsForFeature(marker, contexts);
    for (FeatureIdWithContext const& X : contexts) {
      if (!capabilities.IsFeatureSupportedInContext(X, marker, false, false)) continue;
      for (FeatureIdWithContext const& member : members) {
        FeatureIdWithContext target(X);
        target.PushSettingIdWithContext(member);
        if (capabilities.IsFeatureSupported(target, false, false)) capabilities.RemoveSupportedFeature(target);
      }
    }
  };
  // An option the device does not offer reads as kUnspecified, which equals none of the values
  // compared below, so it triggers no removal.
  auto installed = [&](FeatureIdWithContext const& option) {
    return capabilities.IsFeatureSupported(option, true, true) ? Read(services.GetOptionFeature(option)).GetValueEnum()
                                                                : kUnspecified;
  };
  if (path.IsEqual(outputUnit)) {
    LONG const unit = installed(outputUnit);
    if (capabilities.IsFeatureSupported(pack, true, true) && (unit == kProfessionalMff || unit == kProfessionalPlusMff))
      removeInEveryContext(F(kSidesCoated), {FeatureIdWithContext(F(kSidesCoated)), FeatureIdWithContext(F(kMediaFrontCoating)),
                                             FeatureIdWithContext(F(kMediaBackCoating)), FeatureIdWithContext(F(kCoating))});
    // Dropped whatever the value was: the first change of this option settles the coating
    // features, and later ones no longer arrive through this registration.
    m_oDataModelServices.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), outputUnit, kSupportedSync);
  }
  // A change of either option runs both tests, each reading its option afresh, and then ends both
  // registrations. The two cases are independent, so one change can both narrow the width and
  // remove the media names.
  if (path.IsEqual(pack) || path.IsEqual(engine)) {
    FeatureIdWithContext const width = Path({kMediaCol, kMediaSize, kX});
    Dimension low, high;
    if (installed(engine) == kSingleEngine && capabilities.GetDimensionRange(width, low, high)) {
      // A single engine feeds at most 470 mm; a narrower device keeps its own maximum.
      Dimension const cap(Number(470000), Dimension::ThousandthsOfMMs);
      if (cap < high) capabilities.SetDimensionRange(width, low, cap);
    }
    if (installed(pack) == kPackNotInstalled)
      removeInEveryContext(F(kMedia), {FeatureIdWithContext(F(kMedia)), Path({kMediaCol, kMediaKey}),
                                       Path({kMediaCol, kMediaDescription}), FeatureIdWithContext(F(kByName)),
                                       FeatureIdWithContext(F(kName)), FeatureIdWithContext(F(kListOrigin))});
    m_oDataModelServices.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), pack, kSupportedSync);
    m_oDataModelServices.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), engine, kSupportedSync);
  }
  if (path.IsEqual(inserter)) {
    std::vector<ValueId> insertMedia;
    capabilities.GetSupportedValues(Below(Names({u"insert-sheet"}), kMedia), insertMedia);
    if (std::any_of(insertMedia.begin(), insertMedia.end(),
                    [](ValueId const& v) { return v.GetValueEnum() == kPostFuserInserter; })) {
      if (installed(inserter) == kInserterInstalled) m_bPostFuserInserterInstalled = true;
      std::vector<FeatureIdWithContext> contexts;
      capabilities.GetAllSupportedContextsForFeature(F(kByName), contexts);
      for (FeatureIdWithContext const& X : contexts) {
        if (!capabilities.IsFeatureSupportedInContext(X, F(kByName), false, false)) continue;
        // Asked before anything is removed from this context, so the answer does not depend on the
        // removals below.
        bool const keepByName = IsSupportForUseMediaByNameRequired(X);
        // kName goes in each context handled here. kByName stays only where it is required, and
        // kMedia stays only with the inserter installed. Without the inserter and with no need for
        // kByName, all three go.
        std::vector<LONG> removed{kName};
        if (!keepByName) removed.push_back(kByName);
        if (!m_bPostFuserInserterInstalled) removed.push_back(kMedia);
        for (LONG member : removed)
          if (capabilities.IsFeatureSupportedInContext(X, F(member), false, false))
            capabilities.RemoveSupportedFeature(Below(X, member));
      }
    }
  }
  if (leaf == kSizeUnits && path.IsEqual(Path({kMediaCol, kSizeUnits}))) {
    OptionFeatureRef units = services.GetOptionFeature(path);
    if (units.IsSpecified()) DefaultCustomSizeUnitsChanged(Read(units));
  }

  if (leaf == kMediaFrontCoating || leaf == kMediaBackCoating || leaf == kSidesCoated || leaf == kCoating)
    call.coating.insert(path);
  // Finds the context that holds kByName. X/kMedia and X/kMediaCol are one step below X, but
  // X/kMediaCol/kMediaKey is two, hence the extra step. A context without kByName has no names to
  // synchronize and is left out.
  if (leaf == kMedia || leaf == kMediaKey || leaf == kMediaCol || leaf == kByName || leaf == kName) {
    FeatureIdWithContext context = parent;
    if (leaf == kMediaKey && !context.IsFeatJob()) context = Parent(context);
    if (m_oDataModelServices.IsFeatureSupported(Below(context, kByName), true)) call.names.insert(path);
  }
  if (m_bPostFuserInserterInstalled && (leaf == kMedia || leaf == kMediaColor ||
                                        (Contains(path, kEffectiveCol) && (leaf == kSizeOption || leaf == kMediaType))))
    call.inserter.insert(path);
  // Whatever passed the filters goes in here too, including paths already put in the name or
  // coating set; DrainAllChanges then picks those it has a case for.
  call.all.insert(path);
}

void MediaHandler::ProcessTrayChange() {
  if (m_pApplication == nullptr) return;
  FeatureServices& services = CurrentSettings(u"ProcessNotification");
  // The tray's value as stored: while its change is delivered, the write's transaction is still
  // open and the value does not yet read as specified.
  ValueId tray = V(kUnspecified);
  services.GetOptionFeature(Below(Path({kMediaCol}), Named(u"input-tray"))).GetValue(tray, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  // A tray for which this test fails leaves the effective media type as it was.
  if (!m_pApplication->IsTrayMediaType(tray)) return;
  services.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType})).SetValue(V(GetTrayMediaType(tray)), true, false);
}

// Lets the effective size follow the application's, but only when the application's really
// changed. Say it reports A: effective and last become A. If the effective size is then set to B
// and A is reported again, B stays; a report of C makes both C.
void MediaHandler::ProcessApplicationSizeChange() {
  FeatureServices& services = CurrentSettings(u"ProcessNotification");
  if (Read(services.GetOptionFeature(Path({kHonorOutputSize}))).GetValueEnum() != kHonorFalse) return;
  ValueId const application = Read(services.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})));
  OptionFeatureRef last = services.GetOptionFeature(FeatureIdWithContext(Named(u"tlmd-last-ui-app-media-size-option")));
  if (Read(last).GetValueEnum() == application.GetValueEnum()) return;
  services.GetOptionFeature(EffectiveSizeOption()).SetValue(application, true, false);
  // Must be written together with the effective size, since the comparison above relies on it to
  // recognize a repeated report.
  last.SetValue(application, true, false);
}

// Copies the application's size to the effective one after an import, under the same kHonorFalse
// condition as ProcessApplicationSizeChange. It does not compare with the last size, so the
// effective size is replaced even when the application's is the same as before.
void MediaHandler::ProcessSavedSettingsImport() {
  FeatureServices& services = CurrentSettings(u"ProcessNotification");
  if (Read(services.GetOptionFeature(Path({kHonorOutputSize}))).GetValueEnum() != kHonorFalse) return;
  MassSetScope mass(services);
  services.GetOptionFeature(EffectiveSizeOption())
      .SetValue(Read(services.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption}))), true, false);
  // Both sides are read before either is written. If one is missing, neither is copied, so the
  // effective size does not end up with one new and one old side.
  Dimension x, y;
  if (services.GetDimensionFeature(Path({kApplicationCol, kMediaCol, kMediaSize, kX})).GetValue(x, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
      services.GetDimensionFeature(Path({kApplicationCol, kMediaCol, kMediaSize, kY})).GetValue(y, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) {
    services.GetDimensionFeature(Path({kEffectiveCol, kMediaCol, kMediaSize, kX})).SetValue(x);
    services.GetDimensionFeature(Path({kEffectiveCol, kMediaCol, kMediaSize, kY})).SetValue(y);
  }
  mass.End();
}
