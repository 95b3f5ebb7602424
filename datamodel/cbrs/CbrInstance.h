// CbrInstance: one context-based restriction: its context and what it restricts; the message
// request of the constraints made from it.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "FeatureId.h"
#include "IConstraintMsgRequest.h"
#include "SharedPtr.h"
#include "ValueId.h"

class CbrConstraintServices;
class CbrContext;
class CbrRestrictionList;
class DataModelObserverInterfaces;
class SettingIdWithContext;
class Settings;

class CbrInstance : public IConstraintMsgRequest {
 public:
  /// The restriction of the item at `itemPath`; null when the item is invalid.
  static SharedPtr<CbrInstance> CreateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings,
                                                   int const& timeDelta, ValueId const& currentApplication,
                                                   std::tm const& now);

  CbrInstance(std::unique_ptr<CbrContext> context, std::unique_ptr<CbrRestrictionList> restrictions);
  /// A deep copy.
  CbrInstance(CbrInstance const& other);
  CbrInstance& operator=(CbrInstance const&) = delete;
  ~CbrInstance() override;

  bool IsEqual(IConstraintMsgRequest const& other) const override;
  bool LessThan(IConstraintMsgRequest const& other) const override;

  /// Whether the context applies now; an inactive restriction adds no constraint.
  bool IsActive() const { return m_bActive; }
  CbrContext const& GetCbrContext() const { return *m_pContext; }
  CbrRestrictionList const& GetCbrRestrictionList() const { return *m_pRestrictions; }
  CbrRestrictionList& GetCbrRestrictionList() { return *m_pRestrictions; }
  FeatureId GetTargetFeature() const;
  std::vector<ValueId> GetRestrictedValues() const;

  /// Adds the constraints of this restriction, with `self` (this object, shared) as their message
  /// request, so that the engine keeps the restriction alive as long as it keeps them.
  static void AddCbrConstraint(SharedPtr<CbrInstance> const& self, CbrConstraintServices& services,
                               DataModelObserverInterfaces& interfaces, bool testOnly);

 private:
  bool m_bActive = true;
  std::unique_ptr<CbrContext> m_pContext;
  std::unique_ptr<CbrRestrictionList> m_pRestrictions;
};
