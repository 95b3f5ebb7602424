// The constraint set of the Cavrel controller family: its rows are data (tables/cavrel.tsv, groups
// A to G, and the single models' sets in tables/cavrel-models.tsv); the frame here records the
// device's identity, decides the calls by product id and hands each group's rows over at its place.
#include "CavrelConstraints.h"

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "SourceDataIntegratorInterfaces.h"

namespace cavrelconstraints {
namespace {

constexpr char kCavrel[] = "cavrel";
constexpr char kCavrelModels[] = "cavrelModels";

/// The set's rows of one group by their labels, first to last inclusive.
class CavrelRows {
 public:
  CavrelRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& env, char const* set = kCavrel)
      : m_rows(constraintrows::RowSet(set)), m_set(set), m_integrator(integrator), m_env(env) {}
  void Add(char group, int first, int last) {
    std::string const from = group + std::to_string(first), to = group + std::to_string(last);
    std::size_t begin = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      if (from == m_rows[i].label) begin = i;
      if (begin != m_rows.size() && to == m_rows[i].label) {
        constraintrows::AddRows(m_integrator, m_rows.subspan(begin, i - begin + 1), m_env);
        return;
      }
    }
    // A label the row file lacks is a fault of the build, never of the device.
    throw std::logic_error("the constraint rows " + std::string(m_set) + "#" + from + " to " + to +
                           " are not built in");
  }

 private:
  std::span<constraintrows::RowRecord const> m_rows;
  char const* m_set;
  IConstraintsIntegratorMkII& m_integrator;
  constraintrows::GuardEnv& m_env;
};

/// Whether the product id equals one of the ids, exactly and with case.
bool IsOneOf(CXString const& id, std::initializer_list<char16_t const*> ids) {
  for (char16_t const* candidate : ids)
    if (id.Compare(candidate) == 0) return true;
  return false;
}

// The third block: the per-model sets of the first branch whose ids match, with the rows of that
// branch after them; then rows 18 to 60 for every device, each row's guard deciding.
void AddCommon3(CavrelRows& rows, CXString const& id, CavrelSetCalls& calls) {
  if (IsOneOf(id, {u"QKAD"})) {
    calls.Call(Member::QKADOutputDestination);
    calls.Call(Member::QKAD);
  } else if (IsOneOf(id, {u"QKAL", u"QKAQ"})) {
    calls.Call(Member::QKALOutputDestination);
  } else if (IsOneOf(id, {u"QKAO"})) {
    calls.Call(Member::QKAOOutputDestination);
  } else if (IsOneOf(id, {u"QKAC", u"QKAP"})) {
    calls.Call(Member::QKACOutputDestination);
    calls.Call(Member::QKACOutputDestination2);
    calls.Call(Member::QKACOutputDestination3);
    rows.Add('C', 17, 17);
  } else if (IsOneOf(id, {u"QKAF", u"QKAB"})) {
    calls.Call(Member::QKABOutputDestination);
    rows.Add('C', 1, 16);
  }
  rows.Add('C', 18, 60);
}

constexpr char const* kNames[] = {
    "AddCommonCavrelConstraints",
    "AddCommonCavrelConstraints2",
    "AddCommonCavrelConstraints3",
    "AddNewColorUIConstraints",
    "AddCavrelConstraintsInstallableOpt",
    "AddQKACConstraintsInstallableOpt",
    "AddQKABConstraintsInstallableOpt",
    "AddQKAFConstraintsInstallableOpt",
    "AddZ104ConstraintsInstallableOpt",
    "AddZ105ConstraintsInstallableOpt",
    "AddQKALConstraintsInstallableOpt",
    "AddQKALConstraintsTray",
    "AddQKAGConstraintsTray",
    "AddQKAMConstriants",
    "AddZ105ConstraintsMedia",
    "AddZ104ConstraintsMedia",
    "AddQKACConstraintsTray",
    "AddQKAEConstraintsTray",
    "AddQKAEConstraintsOutputDestination",
    "AddQKABConstraintsPageDelivery",
    "AddQKABConstraintsTray",
    "AddEnvelopeSizeTypeConstraintsUnidirectionalUsability",
    "AddEnvelopeSizeTypeConstraintsBidirectional",
    "AddOrdalinBasedConstraints",
    "AddLustrinBasedConstraints",
    "AddQKADConstraintsOutputDestination",
    "AddQKADConstraints",
    "AddQKALConstraintsOutputDestination",
    "AddQKAOConstraintsOutputDestination",
    "AddQKACConstraintsOutputDestination",
    "AddQKACConstraintsOutputDestination2",
    "AddQKACConstraintsOutputDestination3",
    "AddQKABConstraintsOutputDestination",
};
static_assert(std::size(kNames) == static_cast<std::size_t>(Member::QKABOutputDestination) + 1);

}  // namespace

char const* MemberName(Member member) { return kNames[static_cast<std::size_t>(member)]; }

bool IsFamilySet(Member member) {
  switch (member) {
    case Member::NewColorUI:
    case Member::EnvelopeUnidirectional:
    case Member::EnvelopeBidirectional:
      return false;
    default:
      return true;
  }
}

void AddFamilySet(Member member, IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& identity,
                  CavrelSetCalls& calls) {
  CavrelRows rows(integrator, identity);
  CavrelRows models(integrator, identity, kCavrelModels);
  switch (member) {
    case Member::Common1: return rows.Add('A', 1, 22);
    case Member::Common2: return rows.Add('B', 1, 15);
    case Member::Common3: return AddCommon3(rows, identity.GetProductUniqueId(), calls);
    case Member::InstallableOpt: return rows.Add('D', 1, 8);
    case Member::Ordalin: return rows.Add('E', 1, 3);
    case Member::Lustrin: return rows.Add('F', 1, 6);
    case Member::QKAEOutputDestination: return models.Add('A', 1, 8);
    case Member::QKADOutputDestination: return models.Add('B', 1, 13);
    case Member::QKAD: return models.Add('C', 1, 1);
    case Member::QKABOutputDestination: return models.Add('D', 1, 13);
    case Member::QKALOutputDestination: return models.Add('E', 1, 7);
    case Member::QKAOOutputDestination: return models.Add('F', 1, 6);
    case Member::QKACOutputDestination: return models.Add('G', 1, 6);
    case Member::QKACOutputDestination2: return models.Add('H', 1, 1);
    case Member::QKACOutputDestination3: return models.Add('I', 1, 10);
    case Member::QKAM: return models.Add('J', 1, 29);
    case Member::QKABPageDelivery: return models.Add('K', 1, 3);
    case Member::QKAGTray: return models.Add('L', 1, 1);
    case Member::QKACTray: return models.Add('M', 1, 1);
    case Member::QKAETray: return models.Add('N', 1, 3);
    case Member::QKALTray: return models.Add('O', 1, 2);
    case Member::QKABTray: return models.Add('P', 1, 9);
    case Member::QKACInstallableOpt: return models.Add('Q', 1, 2);
    case Member::Z104InstallableOpt: return models.Add('R', 1, 1);
    case Member::Z105InstallableOpt: return models.Add('S', 1, 6);
    case Member::QKALInstallableOpt: return models.Add('T', 1, 1);
    case Member::QKAFInstallableOpt: return models.Add('U', 1, 1);
    case Member::QKABInstallableOpt: return models.Add('V', 1, 4);
    case Member::Z104Media: return models.Add('W', 1, 15);
    case Member::Z105Media: return models.Add('X', 1, 18);
    default: throw std::logic_error(std::string(MemberName(member)) + " is not a set of the Cavrel rows");
  }
}

void AddCavrelConstraintRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& identity,
                             CavrelSetCalls& calls) {
  CavrelRows rows(integrator, identity);
  CXString const id = identity.GetProductUniqueId();
  for (Member member : {Member::Common1, Member::Common2, Member::Common3, Member::NewColorUI, Member::InstallableOpt})
    calls.Call(member);

  // Installable options of single models: the first branch whose ids match.
  if (IsOneOf(id, {u"QKAC", u"QKAP"})) {
    calls.Call(Member::QKACInstallableOpt);
  } else if (IsOneOf(id, {u"QKAB"})) {
    calls.Call(Member::QKABInstallableOpt);
  } else if (IsOneOf(id, {u"QKAF"})) {
    calls.Call(Member::QKAFInstallableOpt);
  } else if (IsOneOf(id, {u"Z104"})) {
    calls.Call(Member::Z104InstallableOpt);
  } else if (IsOneOf(id, {u"Z105"})) {
    calls.Call(Member::Z105InstallableOpt);
  } else if (IsOneOf(id, {u"QKAL", u"QKAQ"})) {
    calls.Call(Member::QKALInstallableOpt);
    calls.Call(Member::QKALTray);
    rows.Add('G', 1, 6);
  }

  if (IsOneOf(id, {u"QKAG", u"QKAK"})) calls.Call(Member::QKAGTray);

  if (IsOneOf(id, {u"QKAM"}))
    calls.Call(Member::QKAM);
  else if (IsOneOf(id, {u"Z105"}))
    calls.Call(Member::Z105Media);
  else if (IsOneOf(id, {u"Z104"}))
    calls.Call(Member::Z104Media);

  if (IsOneOf(id, {u"QKAC", u"QKAP"})) calls.Call(Member::QKACTray);

  if (IsOneOf(id, {u"QKAE", u"QKAR"})) {
    calls.Call(Member::QKAETray);
    calls.Call(Member::QKAEOutputDestination);
    rows.Add('G', 7, 8);
  } else if (IsOneOf(id, {u"QKAF", u"QKAB"})) {
    calls.Call(Member::QKABPageDelivery);
    calls.Call(Member::QKABTray);
  }

  // The one device without bidirectional envelope rules.
  calls.Call(IsOneOf(id, {u"QKAF"}) ? Member::EnvelopeUnidirectional : Member::EnvelopeBidirectional);

  if (IsOneOf(id, {u"QKAD", u"QKAC", u"QKAO", u"QKAE", u"QKAR"})) calls.Call(Member::Ordalin);
  if (IsOneOf(id, {u"QKAP"})) calls.Call(Member::Lustrin);
  if (IsOneOf(id, {u"QKAO", u"QKAP", u"QKAC"})) rows.Add('G', 9, 11);
}

}  // namespace cavrelconstraints

namespace {

/// The calls of the Cavrel frame on a device interface, with the integrator the entry was given.
class MemberCalls : public cavrelconstraints::CavrelSetCalls {
 public:
  using Set = void (DeviceInterface::*)(IConstraintsIntegratorMkII&);
  MemberCalls(DeviceInterface& device, IConstraintsIntegratorMkII& constraints, std::span<Set const> members)
      : m_device(device), m_constraints(constraints), m_members(members) {}
  void Call(cavrelconstraints::Member member) override {
    (m_device.*m_members[static_cast<std::size_t>(member)])(m_constraints);
  }

 private:
  DeviceInterface& m_device;
  IConstraintsIntegratorMkII& m_constraints;
  std::span<Set const> m_members;
};

}  // namespace

std::span<DeviceInterface::CavrelSet const> DeviceInterface::CavrelSets() {
  static constexpr CavrelSet kMembers[] = {
      &DeviceInterface::AddCommonCavrelConstraints,
      &DeviceInterface::AddCommonCavrelConstraints2,
      &DeviceInterface::AddCommonCavrelConstraints3,
      &DeviceInterface::AddNewColorUIConstraints,
      &DeviceInterface::AddCavrelConstraintsInstallableOpt,
      &DeviceInterface::AddQKACConstraintsInstallableOpt,
      &DeviceInterface::AddQKABConstraintsInstallableOpt,
      &DeviceInterface::AddQKAFConstraintsInstallableOpt,
      &DeviceInterface::AddZ104ConstraintsInstallableOpt,
      &DeviceInterface::AddZ105ConstraintsInstallableOpt,
      &DeviceInterface::AddQKALConstraintsInstallableOpt,
      &DeviceInterface::AddQKALConstraintsTray,
      &DeviceInterface::AddQKAGConstraintsTray,
      &DeviceInterface::AddQKAMConstriants,
      &DeviceInterface::AddZ105ConstraintsMedia,
      &DeviceInterface::AddZ104ConstraintsMedia,
      &DeviceInterface::AddQKACConstraintsTray,
      &DeviceInterface::AddQKAEConstraintsTray,
      &DeviceInterface::AddQKAEConstraintsOutputDestination,
      &DeviceInterface::AddQKABConstraintsPageDelivery,
      &DeviceInterface::AddQKABConstraintsTray,
      &DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability,
      &DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional,
      &DeviceInterface::AddOrdalinBasedConstraints,
      &DeviceInterface::AddLustrinBasedConstraints,
      &DeviceInterface::AddQKADConstraintsOutputDestination,
      &DeviceInterface::AddQKADConstraints,
      &DeviceInterface::AddQKALConstraintsOutputDestination,
      &DeviceInterface::AddQKAOConstraintsOutputDestination,
      &DeviceInterface::AddQKACConstraintsOutputDestination,
      &DeviceInterface::AddQKACConstraintsOutputDestination2,
      &DeviceInterface::AddQKACConstraintsOutputDestination3,
      &DeviceInterface::AddQKABConstraintsOutputDestination,
  };
  static_assert(std::size(kMembers) == static_cast<std::size_t>(cavrelconstraints::Member::QKABOutputDestination) + 1);
  return kMembers;
}

// The identity is recorded first, on every call, and every row's guard reads it from there.
void DeviceInterface::AddCavrelConstraints(SourceDataIntegratorInterfaces& source,
                                           IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, &source, &source.GetCapabilitiesIntegrator(), constraints,
                         m_pRowFacts.get());
  m_productUniqueId = device.GetProductUniqueId();
  m_productModelName = device.GetModelName();
  m_colorDevice = device.IsColorDevice();
  cavrelconstraints::IdentityGuards identity(m_productUniqueId, m_productModelName, m_colorDevice, device);
  MemberCalls calls(*this, constraints, CavrelSets());
  cavrelconstraints::AddCavrelConstraintRows(constraints, identity, calls);
}

// The family's own sets: the guards read the identity the entry recorded, the other facts the
// device of the integration under way.
void DeviceInterface::AddCavrelFamilySet(int member, IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  cavrelconstraints::IdentityGuards identity(m_productUniqueId, m_productModelName, m_colorDevice, device);
  MemberCalls calls(*this, constraints, CavrelSets());
  cavrelconstraints::AddFamilySet(static_cast<cavrelconstraints::Member>(member), constraints, identity, calls);
}

void DeviceInterface::AddCommonCavrelConstraints(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Common1), constraints);
}
void DeviceInterface::AddCommonCavrelConstraints2(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Common2), constraints);
}
void DeviceInterface::AddCommonCavrelConstraints3(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Common3), constraints);
}
void DeviceInterface::AddCavrelConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::InstallableOpt), constraints);
}
void DeviceInterface::AddOrdalinBasedConstraints(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Ordalin), constraints);
}
void DeviceInterface::AddLustrinBasedConstraints(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Lustrin), constraints);
}

void DeviceInterface::AddQKAEConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAEOutputDestination), constraints);
}
void DeviceInterface::AddQKADConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKADOutputDestination), constraints);
}
void DeviceInterface::AddQKADConstraints(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAD), constraints);
}
// The sets of single Cavrel models: their rows are the per-model set's groups.
void DeviceInterface::AddQKACConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKACInstallableOpt), constraints);
}
void DeviceInterface::AddQKABConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKABInstallableOpt), constraints);
}
void DeviceInterface::AddQKAFConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAFInstallableOpt), constraints);
}
void DeviceInterface::AddZ104ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Z104InstallableOpt), constraints);
}
void DeviceInterface::AddZ105ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Z105InstallableOpt), constraints);
}
void DeviceInterface::AddQKALConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKALInstallableOpt), constraints);
}
void DeviceInterface::AddQKALConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKALTray), constraints);
}
void DeviceInterface::AddQKAGConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAGTray), constraints);
}
void DeviceInterface::AddQKAMConstriants(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAM), constraints);
}
void DeviceInterface::AddZ105ConstraintsMedia(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Z105Media), constraints);
}
void DeviceInterface::AddZ104ConstraintsMedia(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::Z104Media), constraints);
}
void DeviceInterface::AddQKACConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKACTray), constraints);
}
void DeviceInterface::AddQKAEConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAETray), constraints);
}
void DeviceInterface::AddQKABConstraintsPageDelivery(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKABPageDelivery), constraints);
}
void DeviceInterface::AddQKABConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKABTray), constraints);
}
void DeviceInterface::AddQKALConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKALOutputDestination), constraints);
}
void DeviceInterface::AddQKAOConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKAOOutputDestination), constraints);
}
void DeviceInterface::AddQKACConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKACOutputDestination), constraints);
}
void DeviceInterface::AddQKACConstraintsOutputDestination2(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKACOutputDestination2), constraints);
}
void DeviceInterface::AddQKACConstraintsOutputDestination3(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKACOutputDestination3), constraints);
}
void DeviceInterface::AddQKABConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  AddCavrelFamilySet(static_cast<int>(cavrelconstraints::Member::QKABOutputDestination), constraints);
}
