// Test helpers of the device interface's integration: a printer whose product data the test writes
// as mapping-file text, a data model built from a source that plays the device's capabilities
// and the device interface, and integrator interfaces that record the constraints added.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "../../../datamodel/datamodeldll/manager/tests/RecordingIntegrator.h"
#include "BooleanFeatureRef.h"
#include "CabCompressedBuffer.h"
#include "DeviceInterface.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "MappingData.h"
#include "ProductData.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "AttributeBytesListTranslator.h"
#include "SpecialPagesServices.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace devicemodel {

using namespace DataModelIds;

inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// A printer of the test's spooler with the product data of `mapping` (mapping-file text whose
/// groups name the model "Fixture Model") and the driver language `pdl` ("pclxl", "postscript").
/// Printer names are unique in the process: the product data keeps the mappings of a printer
/// name for the life of the process.
class FixturePrinter {
 public:
  FixturePrinter(std::string const& mapping, std::u16string const& pdl)
      : m_name(u"Fixture " + tlm::platform::Utf8ToUtf16(std::to_string(++s_count))),
        m_printer(m_name, m_name + u" Driver") {
    Set(u"xProdUID", REG_SZ, u"QFIX");
    Set(u"xPDL", REG_SZ, pdl);
    std::map<CXString, CXString> groups;
    MappingData::ParseMappingText(CXString(mapping.c_str()), groups);
    ByteBuffer record = MappingData::WriteCachedMappings(groups);
    ByteBuffer compressed;
    CabCompressedBuffer::CompressBuffer(record.data(), static_cast<DWORD>(record.size()), compressed, 0);
    EXPECT_EQ(SetPrinterDataExW(m_printer.Get(), u"PrinterDriverData", u"XProductData", REG_BINARY,
                                compressed.data(), static_cast<DWORD>(compressed.size())),
              0u);
  }
  HANDLE Handle() const { return m_printer.Get(); }
  std::u16string const& Name() const { return m_name; }

 private:
  void Set(std::u16string const& value, DWORD type, std::u16string const& text) {
    EXPECT_EQ(SetPrinterDataExW(m_printer.Get(), u"PrinterDriverData", value.c_str(), type,
                                reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.c_str())),
                                static_cast<DWORD>((text.size() + 1) * 2)),
              0u);
  }
  static inline int s_count = 0;
  std::u16string m_name;
  tlm::testing::TestPrinter m_printer;
};

/// What the source that plays the device declares before the device interface integrates.
struct DeviceCapabilities {
  bool colorDevice = false;
  bool colorEffects = false;   // 115
  bool forcedColorPdl = false;  // 202 / 203 / 600
  bool adjustmentSets = false;  // 673
};

/// Declares the device's capabilities as its capabilities document would.
inline void DeclareCapabilities(SourceDataIntegratorInterfaces& integrator, DeviceCapabilities const& device) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  caps.AddSupportedFeature(job, F(247), true);
  integrator.GetDefaultSettings().GetBooleanFeature(F(247)).SetValue(device.colorDevice);
  if (device.colorEffects) {
    caps.AddSupportedFeature(job, F(115), true);
    caps.SetSupportedValues(FeatureIdWithContext(F(115)), {V(5001), V(5970), V(5971)}, false);
  }
  if (device.forcedColorPdl) {
    caps.AddSupportedFeature(job, F(202), true);
    caps.AddSupportedFeature(FeatureIdWithContext(F(202)), F(203), true);
    FeatureIdWithContext saveInfo(F(202));
    saveInfo.PushFeature(F(203));
    caps.AddSupportedFeature(saveInfo, F(600), true);
  }
  if (device.adjustmentSets) caps.AddSupportedFeature(job, F(673), true);
}

/// The job types a device offers are the data model's own conclusion from the features the
/// device supports: its job-type handler replaces whatever values a source declares for the job
/// type. Declares, for each of `types`, the feature the handler derives it from, so that the type
/// is a supported value (a row whose trigger names an unsupported value is never run). Save,
/// saved print and personal saved print exclude one another: a device offers one of them.
inline void DeclareJobTypeFeatures(ICapabilitiesIntegrator& caps, std::vector<LONG> const& types) {
  constexpr LONG kSaveDisposition = 202, kSaveInfo = 203, kSaveLocation = 66, kMailboxNumber = 839;
  FeatureIdWithContext const job;
  FeatureIdWithContext const disposition(F(kSaveDisposition));
  FeatureIdWithContext saveInfo(F(kSaveDisposition));
  saveInfo.PushFeature(F(kSaveInfo));
  for (LONG type : types) {
    switch (type) {
      case 7891: caps.AddSupportedFeature(job, F(638), true); break;  // secure print: the job's password
      case 7893: caps.AddSupportedFeature(job, F(827), true); break;  // delayed print: the hold time
      case 7894: caps.AddSupportedFeature(job, F(332), true); break;  // fax: the fax collection
      case 7899: caps.AddSupportedFeature(job, F(642), true); break;  // proof print
      case 7901: caps.AddSupportedFeature(job, F(636), true); break;  // print with saved jobs
      case 7895:                                                       // save: a mailbox number
      case 7900:                                                       // saved print: a save location
      case 7898:                                                       // personal saved print: neither
        caps.AddSupportedFeature(job, F(kSaveDisposition), true);
        caps.AddSupportedFeature(disposition, F(kSaveInfo), true);
        if (type != 7898) caps.AddSupportedFeature(saveInfo, F(type == 7895 ? kMailboxNumber : kSaveLocation), true);
        break;
      default: break;
    }
  }
}

}  // namespace devicemodel
