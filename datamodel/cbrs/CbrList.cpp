// CbrList: reading the restriction items, the saved-job rule, grouping for reports, the values
// of all restrictions and their constraints.
#include "CbrList.h"

#include <algorithm>

#include "CbrConstraintServices.h"
#include "CbrContext.h"
#include "CbrInstance.h"
#include "CbrRestrictionList.h"
#include "ExceptionClasses.h"
#include "JobCreationTimes.h"
#include "ListOfValuesItemId.h"
#include "ProductStringLoader.h"
#include "SettingIdWithContext.h"
#include "Settings.h"
#include "TalmoThrow.h"

namespace {

constexpr LONG kRestrictions = 609;
constexpr LONG kJobType = 36, kSaveContext = 635;
constexpr LONG kSave = 7895, kPersonalSavedPrint = 7898, kSavedPrint = 7900, kPublic = 8785, kPrivate = 8786;

// The feature compared is that of the instance's last restriction, while the values are those of
// all its restrictions together.
bool Targets(CbrInstance const& instance, LONG feature, LONG value) {
  if (instance.GetTargetFeature().GetFeatureEnum() != feature) return false;
  const std::vector<ValueId> values = instance.GetRestrictedValues();
  return std::any_of(values.begin(), values.end(), [value](ValueId const& v) { return v.GetValueEnum() == value; });
}

}  // namespace

SharedPtr<CbrList> CbrList::CreateFromSettings(SettingIdWithContext const& where, Settings const& settings,
                                               int const& timeDelta, ValueId const& currentApplication,
                                               std::tm const& now) {
  SharedPtr<CbrList> list(new CbrList());
  list->PopulateFromSettings(where, settings, timeDelta, currentApplication, now);
  return list;
}

CbrList::CbrList() = default;
// The default copy duplicates the pointers only, so both lists share the same instances.
CbrList::CbrList(CbrList const& other) = default;
CbrList& CbrList::operator=(CbrList const& other) = default;
CbrList::~CbrList() = default;

// Invalid items arrive here as null. Dropping them lets the other methods dereference each entry
// without a check.
void CbrList::AddCbrInstance(SharedInstance const& instance) {
  if (instance.Get()) m_instances.push_back(instance);
}

void CbrList::AddCbrInstance(CbrInstance const& instance) { m_instances.emplace_back(new CbrInstance(instance)); }

CbrInstance const& CbrList::GetCbrInstance(std::uint32_t index) const {
  if (index >= m_instances.size()) TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"CbrList::GetCbrInstance", u"");
  return *m_instances[index].Get();
}

void CbrList::PopulateFromSettings(SettingIdWithContext const& where, Settings const& settings, int timeDelta,
                                   ValueId const& currentApplication, std::tm const& now) {
  std::unique_ptr<SettingIdWithContext> listPath = settings.GetSettingIdWithContextForCapability(
      where, FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kRestrictions)), true, false);
  // Without a list setting the result is an empty list, not an error.
  if (!listPath) return;
  const unsigned int count = settings.GetListValueCount(*listPath);
  for (unsigned int i = 0; i < count; ++i) {
    // Each item gets its own clone, because pushing an item id extends the path; pushing onto
    // listPath itself would pile up the ids of earlier items.
    std::unique_ptr<SettingIdWithContext> itemPath = listPath->Clone();
    itemPath->PushListOfValuesItemId(ListOfValuesItemId(i));
    AddCbrInstance(CbrInstance::CreateFromSettings(*itemPath, settings, timeDelta, currentApplication, now));
  }
  // The rule combines restrictions from different items, so it can run only after the whole list
  // has been read.
  ApplySavedJobRule();
}

// Works in three steps: find the matching instances, add two copies of one of them with a
// saved-job type as sole restriction, then remove the public and private pair. With only a save
// restriction, [save] becomes [save, 7898, 7900]. With a public and a private one of equal
// context, [public, private] becomes [7898, 7900]. A public or private one alone, without save,
// changes nothing.
void CbrList::ApplySavedJobRule() {
  SharedInstance save, publicContext, privateContext;  // the last match of each wins
  for (SharedInstance const& instance : m_instances) {
    if (Targets(*instance.Get(), kJobType, kSave)) save = instance;
    if (Targets(*instance.Get(), kSaveContext, kPublic)) publicContext = instance;
    if (Targets(*instance.Get(), kSaveContext, kPrivate)) privateContext = instance;
  }
  // One instance whose values include both 8785 and 8786 matches twice and serves as both.
  const bool bothContexts = publicContext.Get() && privateContext.Get();
  if (!bothContexts && !save.Get()) return;
  SharedInstance base = publicContext;
  // The base supplies the context of the added instances. The public one is used when both
  // contexts exist and are equal, or when there is no save restriction to use instead; otherwise
  // it is the save restriction.
  if (!(bothContexts && publicContext->GetCbrContext() == privateContext->GetCbrContext()) && save.Get()) base = save;
  for (LONG savedJobType : {kPersonalSavedPrint, kSavedPrint}) {
    // A deep copy is needed, since replacing the restrictions in place would alter the base, which
    // is still in the list.
    SharedInstance added(new CbrInstance(*base.Get()));
    added->GetCbrRestrictionList().ReplaceRestrictionList(
        FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kJobType)),
        ValueId(static_cast<DataModelIds::tagValueEnum>(savedJobType)));
    m_instances.push_back(added);
  }
  if (bothContexts)
    std::erase_if(m_instances, [&](SharedInstance const& instance) {
      // The comparison is by address, so only the two matched instances go; an earlier match that
      // a later one displaced stays.
      return instance.Get() == publicContext.Get() || instance.Get() == privateContext.Get();
    });
}

// Features with the same display string share a group even when their enums differ. The groups
// receive deep copies, so changing them leaves this list untouched.
void CbrList::GetCbrInstancesByTargetFeature(ProductStringLoader const& loader,
                                             std::vector<std::pair<FeatureId, CbrList>>& groups) const {
  groups.clear();
  std::vector<CXString> names;
  for (SharedInstance const& instance : m_instances) {
    const FeatureId target = instance->GetTargetFeature();
    const CXString name = loader.GetStringForFeature(target.GetFeatureEnum());
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
      names.push_back(name);
      groups.emplace_back(target, CbrList());
      groups.back().second.AddCbrInstance(*instance.Get());
    } else {
      // names and groups grow together, so a position in one is valid in the other.
      groups[static_cast<std::size_t>(found - names.begin())].second.AddCbrInstance(*instance.Get());
    }
  }
}

void CbrList::GetAllRestrictedValues(std::vector<ValueId>& values) const {
  for (SharedInstance const& instance : m_instances) {
    // The values are returned by value, so both iterators must come from this one named vector.
    // Inserting at the front reverses the order of the instances but not the order within each:
    // {1, 2} and {3} give 3, 1, 2. Duplicates are kept.
    const std::vector<ValueId> own = instance->GetRestrictedValues();
    values.insert(values.begin(), own.begin(), own.end());
  }
}

void CbrList::GetAllApplicationRelatedValues(std::vector<ValueId>& restricted, std::vector<ValueId>& exempt) const {
  for (SharedInstance const& instance : m_instances) {
    CbrContext const& context = instance->GetCbrContext();
    restricted.insert(restricted.begin(), context.GetRestrictedApplications().begin(),
                      context.GetRestrictedApplications().end());
    exempt.insert(exempt.begin(), context.GetUnrestrictedApplications().begin(),
                  context.GetUnrestrictedApplications().end());
  }
}

bool CbrList::GetAllRestrictedDateTimes(JobCreationTimes& times) const {
  bool any = false;
  for (SharedInstance const& instance : m_instances) {
    CbrContext const& context = instance->GetCbrContext();
    // The test is whether the context has time rules, not whether they apply now, so inactive
    // restrictions contribute too. The times are merged into what the caller passed, which is not
    // cleared first.
    if (!context.ContainsTimeRestriction()) continue;
    times.Merge(context.GetRestrictionTimes());
    any = true;
  }
  return any;
}

void CbrList::AddCbrConstraints(CbrConstraintServices& services, DataModelObserverInterfaces& interfaces,
                                bool testOnly) const {
  // The instances added by the saved-job rule stand at the end of the list, so their constraints
  // come last.
  for (SharedInstance const& instance : m_instances) CbrInstance::AddCbrConstraint(instance, services, interfaces, testOnly);
}
