// OlvarinConstraints: the frame of the Olvarin family's constraint set: its ten-step sequence with
// the chains by driver and product, the tray set's model dispatch, the bypass feed-edge chain, and
// the installed-option, output-destination and finishing sets.
#pragma once

#include <cstdint>
#include <optional>

#include "ConstraintRows.h"

class DeviceRowGuards;
class IConstraintsIntegratorMkII;

namespace olvarinconstraints {

/// The sub-sets the entry calls at their places, and its one question of the data model.
class OlvarinSetCalls {
 public:
  virtual ~OlvarinSetCalls() = default;
  /// Asks the data model afresh for its capabilities integrator, and it whether the feature is
  /// supported at the job level.
  virtual bool IsSupportedAtJobLevel(DataModelIds::tagFeatureEnum feature) = 0;
  virtual void AddInstallableOpt() = 0;
  virtual void AddOutputDestination() = 0;
  virtual void AddTray() = 0;
  virtual void AddBypassTrayFeedEdge() = 0;
  virtual void AddFinishing() = 0;
  virtual void AddEnvelopeSizeTypeBidirectional() = 0;
  virtual void AddNewColorUI() = 0;
  virtual void AddJobTicket() = 0;
};

/// The tray sets of the six models with sets of their own.
class OlvarinTrayCalls {
 public:
  virtual ~OlvarinTrayCalls() = default;
  virtual void AddQKBD() = 0;
  virtual void AddZ113() = 0;
  virtual void AddQKBG() = 0;
  virtual void AddQKBF() = 0;
  virtual void AddQKAX() = 0;
  virtual void AddQKAY() = 0;
};

/// The guards of one member's rows: the product id the member read on entry, the driver bits
/// read once on first need, and a support answer the member asked for itself (any other support
/// question is a fault of the row file). Everything else is asked of the device.
class MemberGuards : public constraintrows::GuardEnv {
 public:
  MemberGuards(DeviceRowGuards& device, CXString productId) : m_device(device), m_productId(std::move(productId)) {}
  void SetSupport(DataModelIds::tagFeatureEnum feature, bool supported) { m_support = {feature, supported}; }

  CXString GetProductUniqueId() override { return m_productId; }
  CXString GetModelName() override;
  std::uint64_t GetPdlBits() override;
  bool IsColorDevice() override;
  bool IsMkIIEngineInUse() override;
  bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) override;
  MediaHandler& GetMediaHandler() override;

 private:
  DeviceRowGuards& m_device;
  CXString m_productId;
  std::optional<std::uint64_t> m_pdlBits;
  std::optional<std::pair<DataModelIds::tagFeatureEnum, bool>> m_support;
};

/// The entry's sequence after its three readings (integrator, product id, media handler): rows
/// 1-29, 30-31 while the booklet is supported, 32-73, installed options, 74-75, output
/// destination, trays, bypass feed edge, finishing, the envelope set, 76-77, the colour set,
/// 78-97, and the job-ticket set while the job ticket's print switch is supported.
void AddOlvarinConstraintRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device, OlvarinSetCalls& calls);

/// The tray set: QKBE's row on its own, then the first match of eight ids.
void AddOlvarinTrayRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device, OlvarinTrayCalls& calls);

/// The bypass feed-edge set: the first match of seven ids.
void AddOlvarinBypassRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device);

/// One model's tray rows (`group` the row file's group letter: D, Z, G, F, X, Y), every row.
void AddModelTrayRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device, char group);

/// The job-ticket set's one row.
void AddJobTicketRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

/// The installed-option set: each of its rows whose product ids name the device.
void AddInstallableOptRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

/// The output-destination set: rows 1-7, then QKBA's saved-job row 8 or else row 9, then 10-28.
void AddOutputDestinationRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

/// The finishing set, its media and sides contexts bound first: the job's own, or for QKBD and
/// QKAX the job's together with its exception pages'.
void AddFinishingRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

}  // namespace olvarinconstraints
