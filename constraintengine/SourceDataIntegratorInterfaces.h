// SourceDataIntegratorInterfaces: what a data model hands every data source while the source
// integrates its data: where it adds capabilities and constraints, imports documents and
// restrictions, and reaches the defaults, the media handler, the upgrade services and translators.
#pragma once

#include <memory>
#include <vector>

#include "AttributeTranslator.h"
#include "DataModelIds.h"
#include "VcdlTranslator.h"

class AttributeBytesListTranslator;
class ByteBuffer;
class CXString;
class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class IDefaultSettings;
class ListOfFeaturesRef;
class MediaHandler;
class SettingsInstanceId;
class SpecialPagesServices;
class UpgradeServices;
class ValueId;

/// Implemented by the data-model manager alone. Objects answered by reference belong to the data
/// model and live as long as it; translators and services answered as single-owner pointers belong
/// to the caller. The data model's operations throw its exceptions to the calling source.
class SourceDataIntegratorInterfaces {
 public:
  virtual ~SourceDataIntegratorInterfaces();

  /// Imports a document of the maker's query-answer format into the data model through a
  /// translator, narrowed to the requested names and the query's operation.
  virtual void ImportQnmfDocument(ByteBuffer const& document, std::vector<CXString> const& names,
                                  ValueId const& operation, AttributeTranslator::SourceOfTranslatorDataEnum source,
                                  AttributeTranslator::ImportListOfValuesActionEnum action) = 0;
  /// A new translator of the capabilities XML document for these contents.
  virtual std::unique_ptr<VcdlTranslator> GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum contents) = 0;
  /// Hands the device's context-based-restrictions document, with the difference of the device's
  /// clock, to the data model's restriction services.
  virtual void ImportCBRs(ByteBuffer const& document, int deviceTimeDelta) = 0;
  /// The capability store, through which a source adds features, values and capabilities.
  virtual ICapabilitiesIntegrator& GetCapabilitiesIntegrator() = 0;
  /// Where a source adds constraint definitions and context sets; the same integrator for the
  /// life of the data model (the first call creates the engines).
  virtual IConstraintsIntegratorMkII& GetConstraintsIntegrator() = 0;
  /// The job level of the default settings the data model currently designates.
  virtual ListOfFeaturesRef GetDefaultSettings() = 0;
  /// The job level of the supplemental default settings.
  virtual ListOfFeaturesRef GetSupplementalDefaultSettings() = 0;
  /// The data model's default-settings object.
  virtual IDefaultSettings& GetAdvancedDefaultSettingsInterface() = 0;
  /// The media handler, created on first use.
  virtual MediaHandler& GetMediaHandler() = 0;
  virtual UpgradeServices& GetUpgradeServices() = 0;
  /// A new attribute-bytes list translator over the capabilities.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
      DataModelIds::FeaturesParticipatingInFormatEnum features) = 0;
  /// A new attribute-bytes list translator over the active default settings.
  virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
      DataModelIds::FeaturesParticipatingInFormatEnum features) = 0;
  /// New special-pages services bound to the default settings that the instance id names.
  virtual std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
      SettingsInstanceId const& defaults) = 0;
  /// Diagnostic hook; does nothing.
  virtual void Dump() const;

 protected:
  SourceDataIntegratorInterfaces() = default;
  SourceDataIntegratorInterfaces(SourceDataIntegratorInterfaces const&) = default;
  SourceDataIntegratorInterfaces& operator=(SourceDataIntegratorInterfaces const&) = default;
};
