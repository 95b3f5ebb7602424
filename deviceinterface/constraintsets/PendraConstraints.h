// PendraConstraints: the frame of the Pendra family's constraint set: its twelve-step sequence,
// the colour and engine questions asked once each, the output-destination chain and the job ticket.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "ConstraintRows.h"

class IConstraintsIntegratorMkII;

namespace pendraconstraints {

/// The entry's questions of the device and the data model, and the sub-sets it calls at their places.
class PendraSetCalls {
 public:
  virtual ~PendraSetCalls() = default;
  /// The default of `color-supported` in the integration's default settings.
  virtual bool IsColorDevice() = 0;
  /// The engine's own answer whether it is the engine in use.
  virtual bool IsMkIIEngineInUse() = 0;
  /// Asks the interfaces afresh for the capabilities integrator, and it whether the job ticket's
  /// print switch is supported at the job level.
  virtual bool IsJobTicketSupported() = 0;
  virtual void AddColorOptions() = 0;
  virtual void AddOutputDestination() = 0;
  virtual void AddJobTicket() = 0;
};

/// The guards of the entry's rows: the product id and model name it read on entry, the driver bits
/// read once on first need, and the colour and engine answers the entry asked for itself. A row
/// that asks either before the entry did, or asks a support question, is a fault of the row file.
class MemberGuards : public constraintrows::GuardEnv {
 public:
  /// Without `modelName` the model name is asked of the device.
  MemberGuards(constraintrows::GuardEnv& device, CXString productId, std::optional<CXString> modelName = {})
      : m_device(device), m_productId(std::move(productId)), m_modelName(std::move(modelName)) {}
  void SetColour(bool colour) { m_colour = colour; }
  void SetMkII(bool inUse) { m_mkII = inUse; }

  CXString GetProductUniqueId() override { return m_productId; }
  CXString GetModelName() override { return m_modelName ? *m_modelName : m_device.GetModelName(); }
  std::uint64_t GetPdlBits() override;
  bool IsColorDevice() override;
  bool IsMkIIEngineInUse() override;
  bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) override;
  MediaHandler& GetMediaHandler() override { return m_device.GetMediaHandler(); }

 private:
  constraintrows::GuardEnv& m_device;
  CXString m_productId;
  std::optional<CXString> m_modelName;
  std::optional<std::uint64_t> m_pdlBits;
  std::optional<bool> m_colour, m_mkII;
};

/// The entry's sequence after its readings (integrator, product id, model name): rows 1-2, the
/// colour-option rows, 3-7, the output destination, 8-25, the colour question and on a colour
/// device 26-29, on QKBM, QKBN and QKBS the engine question and while it is in use 30-31,
/// 32-93, and the job-ticket rows while the job ticket's print switch is supported.
void AddPendraConstraintRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device, PendraSetCalls& calls);

/// The colour-option rows C1-C8 (C7 only with a PostScript driver).
void AddColorOptionRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

/// One output-destination variant: O2 for the first of Z110, Z111, Z117 and Z118 that matches, O1
/// for any other id. Reads the product id once.
void AddOutputDestinationRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

/// The job-ticket rows J1 and J2.
void AddJobTicketRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device);

}  // namespace pendraconstraints
