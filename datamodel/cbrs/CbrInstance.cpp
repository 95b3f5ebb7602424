// CbrInstance: reading a restriction item, the comparisons of a message request, and its
// constraints.
#include "CbrInstance.h"

#include "CbrConstraintServices.h"
#include "CbrContext.h"
#include "CbrRestrictionList.h"
#include "Condition.h"

namespace {

// More constraints than any restriction makes (trays make six): a bound on the loop whatever the
// restrictions answer.
constexpr unsigned int kMaxConstraintsPerInstance = 16;

}  // namespace

// The context is read first, and the restrictions only when there is one. A null from either step
// makes the whole item invalid, and CbrList::AddCbrInstance then drops the empty pointer.
SharedPtr<CbrInstance> CbrInstance::CreateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings,
                                                       int const& timeDelta, ValueId const& currentApplication,
                                                       std::tm const& now) {
  std::unique_ptr<CbrContext> context =
      CbrContext::CreateFromSettings(itemPath, settings, timeDelta, currentApplication, now);
  if (!context) return SharedPtr<CbrInstance>();
  std::unique_ptr<CbrRestrictionList> restrictions = CbrRestrictionList::CreateFromSettings(itemPath, settings);
  if (!restrictions) return SharedPtr<CbrInstance>();
  return SharedPtr<CbrInstance>(new CbrInstance(std::move(context), std::move(restrictions)));
}

// Both pointers must be non-null. The active flag is read from the parameter before the context is
// moved out of it, which works because m_bActive is declared before m_pContext; swapping those
// declarations would dereference an emptied pointer. The flag is fixed here and does not follow
// the clock afterwards.
CbrInstance::CbrInstance(std::unique_ptr<CbrContext> context, std::unique_ptr<CbrRestrictionList> restrictions)
    : IConstraintMsgRequest(IConstraintMsgGenerator::CMTE_CBR_MESSAGE),
      m_bActive(context->DoesContextApplyRightNow()),
      m_pContext(std::move(context)),
      m_pRestrictions(std::move(restrictions)) {}

// Copying both owned objects lets CbrList::ApplySavedJobRule replace the restrictions of a copy
// without changing its source.
CbrInstance::CbrInstance(CbrInstance const& other)
    : IConstraintMsgRequest(other.GetConstraintMsgTypeEnum()),
      m_bActive(other.m_bActive),
      m_pContext(std::make_unique<CbrContext>(*other.m_pContext)),
      m_pRestrictions(std::make_unique<CbrRestrictionList>(*other.m_pRestrictions)) {}

CbrInstance::~CbrInstance() = default;

// Equality is identity: a deep copy is a different request from its source, even with the same
// content.
bool CbrInstance::IsEqual(IConstraintMsgRequest const& other) const {
  return GetConstraintMsgTypeEnum() == other.GetConstraintMsgTypeEnum() && &other == this;
}

bool CbrInstance::LessThan(IConstraintMsgRequest const& other) const {
  if (GetConstraintMsgTypeEnum() != other.GetConstraintMsgTypeEnum())
    return GetConstraintMsgTypeEnum() < other.GetConstraintMsgTypeEnum();
  // Within one type the address decides. std::less gives a total order for unrelated pointers,
  // which the plain operator does not promise.
  return std::less<IConstraintMsgRequest const*>()(this, &other);
}

FeatureId CbrInstance::GetTargetFeature() const { return m_pRestrictions->GetTargetFeature(); }

std::vector<ValueId> CbrInstance::GetRestrictedValues() const { return m_pRestrictions->GetRestrictedValues(); }

void CbrInstance::AddCbrConstraint(SharedPtr<CbrInstance> const& self, CbrConstraintServices& services,
                                   DataModelObserverInterfaces& interfaces, bool testOnly) {
  CbrInstance const& instance = *self.Get();
  if (!instance.m_bActive) return;
  // The engine shares the request: the restriction outlives the list that read it, whose next
  // import replaces it while the engine keeps these constraints.
  const SharedPtr<IConstraintMsgRequest> request(self, SharedPtrStaticCast);
  // The index selects which constraint the restriction list builds, and both conditions start
  // empty on each pass.
  for (unsigned int index = 0; index < kMaxConstraintsPerInstance; ++index) {
    SharedPtr<Condition> trigger, target;
    instance.m_pContext->PopulateConstraintCondition(services, trigger, testOnly);
    // An empty trigger means that the context does not apply, which holds for every index, so the
    // whole loop ends.
    if (!trigger.Get()) return;
    const bool last =
        instance.m_pRestrictions->PopulateConstraintConditions(services, interfaces, index, trigger, target, testOnly);
    // A pass without a target is skipped but does not end the loop; a test run builds the
    // conditions and adds nothing.
    if (target.Get() && !testOnly) services.AddConstraintToSystem(request, *trigger.Get(), *target.Get());
    if (last) return;
  }
}

