// DeviceRowGuards: the device facts the constraint rows' guards ask, answered from a device
// interface's product data, driver PDL bits and the data model being populated.
#pragma once

#include <cstdint>

#include "ConstraintRows.h"

class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class ProductData;
class SourceDataIntegratorInterfaces;

/// Asks afresh on every call: the rows' interpreter decides how often.
class DeviceRowGuards : public constraintrows::GuardEnv {
 public:
  /// `interfaces` and `capabilities` are those the device interface saved when its integration
  /// began; without them a guard or size condition that needs them fails with a clear error.
  DeviceRowGuards(ProductData* productData, std::uint64_t pdlBits, SourceDataIntegratorInterfaces* interfaces,
                  ICapabilitiesIntegrator* capabilities, IConstraintsIntegratorMkII& constraints);

  CXString GetProductUniqueId() override;
  CXString GetModelName() override;
  std::uint64_t GetPdlBits() override { return m_pdlBits; }
  bool IsColorDevice() override;
  bool IsMkIIEngineInUse() override;
  bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) override;
  MediaHandler& GetMediaHandler() override;

 private:
  SourceDataIntegratorInterfaces& Interfaces();
  ProductData* m_pProductData;
  std::uint64_t m_pdlBits;
  SourceDataIntegratorInterfaces* m_pInterfaces;
  ICapabilitiesIntegrator* m_pCapabilities;
  IConstraintsIntegratorMkII& m_constraints;
};
