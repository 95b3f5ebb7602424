// CavrelConstraints: the frame of the Cavrel family's constraint set: the entry's steps, the three
// common blocks with their dispatch on the product id, and the sets they hand over to.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "ConstraintRows.h"

class IConstraintsIntegratorMkII;

namespace cavrelconstraints {

/// What the entry records of the device before anything else, and every row's guard reads.
struct CavrelIdentity {
  CXString productUniqueId;
  CXString modelName;
  bool colour = false;
};

/// Every set the entry and the third common block call, in the order the entry first reaches them.
enum class Member {
  Common1,
  Common2,
  Common3,
  NewColorUI,
  InstallableOpt,
  QKACInstallableOpt,
  QKABInstallableOpt,
  QKAFInstallableOpt,
  Z104InstallableOpt,
  Z105InstallableOpt,
  QKALInstallableOpt,
  QKALTray,
  QKAGTray,
  QKAM,
  Z105Media,
  Z104Media,
  QKACTray,
  QKAETray,
  QKAEOutputDestination,
  QKABPageDelivery,
  QKABTray,
  EnvelopeUnidirectional,
  EnvelopeBidirectional,
  Ordalin,
  Lustrin,
  QKADOutputDestination,
  QKAD,
  QKALOutputDestination,
  QKAOOutputDestination,
  QKACOutputDestination,
  QKACOutputDestination2,
  QKACOutputDestination3,
  QKABOutputDestination,
};

/// The member function's name without its class, as a listing or a trace shows it.
char const* MemberName(Member member);

/// The calls of the frame, each with the integrator the entry was given.
class CavrelSetCalls {
 public:
  virtual ~CavrelSetCalls() = default;
  virtual void Call(Member member) = 0;
};

/// The entry's steps after the identity is recorded: the common blocks, the colour options and
/// the family's installable options, the per-model sets chosen by product id, the envelope rules,
/// the platform sets and the entry's own rows. Every guard is answered by `identity`.
void AddCavrelConstraintRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& identity,
                             CavrelSetCalls& calls);

/// The rows of one of the family's own sets (every member but the colour options and the envelope
/// rules, which lie outside the family); Common3 hands over to the per-model sets of its dispatch
/// through `calls`.
void AddFamilySet(Member member, IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& identity,
                  CavrelSetCalls& calls);

/// Whether the member is one of the family's sets whose rows AddFamilySet builds.
bool IsFamilySet(Member member);

/// Answers the product id, model name and colour flag from the recorded identity and every other
/// question from `device`.
class IdentityGuards : public constraintrows::GuardEnv {
 public:
  IdentityGuards(CXString const& productUniqueId, CXString const& modelName, bool const& colour,
                 constraintrows::GuardEnv& device)
      : m_productUniqueId(productUniqueId), m_modelName(modelName), m_colour(colour), m_device(device) {}
  IdentityGuards(CavrelIdentity const& identity, constraintrows::GuardEnv& device)
      : IdentityGuards(identity.productUniqueId, identity.modelName, identity.colour, device) {}
  CXString GetProductUniqueId() override { return m_productUniqueId; }
  CXString GetModelName() override { return m_modelName; }
  bool IsColorDevice() override { return m_colour; }
  std::uint64_t GetPdlBits() override { return m_device.GetPdlBits(); }
  bool IsMkIIEngineInUse() override { return m_device.IsMkIIEngineInUse(); }
  bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) override { return m_device.IsFeatureSupported(feature); }
  MediaHandler& GetMediaHandler() override { return m_device.GetMediaHandler(); }

 private:
  CXString const& m_productUniqueId;
  CXString const& m_modelName;
  bool const& m_colour;
  constraintrows::GuardEnv& m_device;
};

}  // namespace cavrelconstraints
