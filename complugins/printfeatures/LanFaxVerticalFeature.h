// LanFaxVerticalFeature: the LAN-fax feature, declared with the calls the plug-in makes, and its
// constraint sets (the common rows with the family tables, and the families' own sets). The rest
// is a stand-in for which no job is a fax job.
#pragma once

#include <cstdint>
#include <memory>

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class ProductData;
class SourceDataIntegratorInterfaces;
struct DeviceRowFacts;
namespace constraintrows {
struct EntryTable;
}

class LanFaxVerticalFeature : public EmptyPrintFeature {
 public:
  LanFaxVerticalFeature();
  ~LanFaxVerticalFeature() override;

  /// Prepares the feature for the printer: the product data, the advanced-printing flag (the
  /// metafile-spooling flag of the plug-in host) and the driver's PDL flags.
  virtual void Initialize(HANDLE printer, ProductData* product, bool advancedPrinting);
  /// Keeps the integrator interfaces; the work is done by the constraint step.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override { m_pIntegratorInterfaces = &interfaces; }
  /// Whether the job needs the fax dialog: no job is a fax job.
  virtual bool IsDialogNeeded(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return false; }
  /// The job-start work of a fax job; true: nothing to do.
  virtual bool DoJobStart(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  /// Ends the fax job; there is none.
  virtual void AbortFaxJob() {}
  /// Reads the feature's data file again; there is none.
  virtual bool ReloadDataFile() { return false; }
  /// The cover sheet's notes and the recipients of the LAN-fax job; empty.
  virtual CXString GetCoverSheetNotes() const { return CXString(); }
  virtual CXString GetRecipientList() const { return CXString(); }
  HANDLE GetPrinter() const { return m_printer; }

  /// The feature's step once the device is known to take fax jobs: makes the private interface
  /// features its constraint rows name (a stand-in for the whole private-feature step), then adds
  /// the family's LAN-fax constraint set. Nothing without integrator interfaces.
  void AddPrivateFeatures();
  /// The family's LAN-fax constraint set, chosen by the controller family: the common rows with
  /// the family's tables, then the family's own set. Nothing without integrator interfaces.
  void AddLanFaxConstraintSets();
  /// The rows every family gets; any table may be null.
  void AddCommonLanFaxConstraints(constraintrows::EntryTable const* sizes, constraintrows::EntryTable const* values,
                                  constraintrows::EntryTable const* numbers, constraintrows::EntryTable const* switches);
  void AddCavrelLanFaxConstraints();
  void AddSorvikLanFaxConstraints();
  void AddPendraLanFaxConstraints();
  void AddOlvarinLanFaxConstraints();

  /// The value of `tlmd-lanfax-coversheet-watermark` that means no watermark (made with keyword
  /// "0" on first need when the cover-sheet list has not made it).
  LONG GetNoWatermarkValue();
  /// Device facts that replace what the feature's printer answers, for listings and tests.
  void SetConstraintRowFacts(DeviceRowFacts const& facts);

 private:
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  bool m_advancedPrinting = false;
  std::uint64_t m_pdlType = 0;
  LONG m_noWatermarkValue = 0;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  std::unique_ptr<DeviceRowFacts> m_pRowFacts;
};
