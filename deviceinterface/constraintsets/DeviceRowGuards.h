// DeviceRowGuards: the device facts the constraint rows' guards ask, answered from a device
// interface's product data, driver PDL bits and the data model being populated.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlmwin/unicode.h"
#include "ConstraintRows.h"

class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class ProductData;
class SourceDataIntegratorInterfaces;

/// Device facts that replace what the device answers, for listings of the rows a device with
/// other facts would get; a fact left empty is asked of the device.
struct DeviceRowFacts {
  std::optional<CXString> productUniqueId;
  std::optional<CXString> modelName;
  std::optional<std::uint64_t> pdlBits;
  std::optional<bool> colour;
  std::optional<bool> mkII;
  std::optional<int> family;
  std::map<LONG, bool> supported;  // feature: supported or not
  std::map<LONG, bool> required;   // feature: required of the job or not
  std::map<std::string, CXString> productInfo;  // product-information key: its text
  std::optional<bool> metric;      // the measurement system: metric or inches
  /// The device holds no product data: no id, no model name, no product information, no family.
  bool noProductData = false;
  std::map<std::vector<LONG>, bool> supportedPaths;  // a path of two or more features, outermost first
  std::optional<bool> autoConfiguration;              // the product names an auto-configuration file
  /// When set, every fact asked, as "fact\tanswer", in the order asked.
  std::vector<std::string>* queries = nullptr;
};

/// Asks afresh on every call: the rows' interpreter decides how often.
class DeviceRowGuards : public constraintrows::GuardEnv {
 public:
  /// `interfaces` and `capabilities` are those the device interface saved when its integration
  /// began; without them a guard or size condition that needs them fails with a clear error.
  DeviceRowGuards(ProductData* productData, std::uint64_t pdlBits, SourceDataIntegratorInterfaces* interfaces,
                  ICapabilitiesIntegrator* capabilities, IConstraintsIntegratorMkII& constraints,
                  DeviceRowFacts const* facts = nullptr);

  CXString GetProductUniqueId() override;
  CXString GetModelName() override;
  std::uint64_t GetPdlBits() override;
  bool IsColorDevice() override;
  bool IsMkIIEngineInUse() override;
  bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) override;
  /// Whether the feature at the end of `path` (outermost first) is supported there.
  bool IsFeatureSupported(std::span<LONG const> path);
  /// Whether the product data names an auto-configuration file; false without product data.
  bool HasAutoConfigurationFile();
  /// The product data's information for `key` (a fact given for it first); empty when absent or
  /// without product data.
  CXString GetProductInfo(CXString const& key);
  CXString GetProductInfo(std::string const& key) {
    return GetProductInfo(CXString(tlm::platform::Utf8ToUtf16(key).c_str()));
  }
  MediaHandler& GetMediaHandler() override;
  /// Whether the feature is a required feature of the job.
  bool IsFeatureRequired(DataModelIds::tagFeatureEnum feature);
  /// Whether the user's measurement system is metric.
  bool IsMetric();

 private:
  SourceDataIntegratorInterfaces& Interfaces();
  ICapabilitiesIntegrator& Capabilities();
  ProductData* Product() const;
  void Log(char const* fact, std::string const& answer);
  DeviceRowFacts const* m_pFacts;
  ProductData* m_pProductData;
  std::uint64_t m_pdlBits;
  SourceDataIntegratorInterfaces* m_pInterfaces;
  ICapabilitiesIntegrator* m_pCapabilities;
  IConstraintsIntegratorMkII& m_constraints;
};
