// MSDeviceCapabilities: the print features' device capabilities, prepared for a printer and
// published: the forms records of the private capability 0xFFF5, kept until dropped; every
// other index leaves the base driver's answer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "FormsInfoRecord.h"
#include "tlmwin/printoem.h"

class AttributeBytesIndexedList;
class ProductData;

class MSDeviceCapabilities : public EmptyPrintFeature {
 public:
  /// Prepares the capabilities for a printer; drops what was answered for another one.
  virtual void PrepareForPrinter(HANDLE printer, IPrintOemDriverUI* driverUi, bool levelFlag, bool countFlag,
                                 int capabilityLevel, int workflowType, ProductData* product, bool lastFlag);
  /// Builds the answers of the prepared printer and makes them the ones answered; without a
  /// preparation nothing is published.
  virtual void PublishCapabilities();
  /// Drops the stored answers; the next query publishes them again.
  virtual void DropStoredAnswers();
  /// Drops the answers and the preparation: the next query waits for a new preparation.
  virtual void Clear();
  /// Answers one device capability into `output` and `result`; false leaves the base driver's
  /// answer. 0xFFF5 answers the number of forms records and, with an output, writes them there.
  virtual bool GetDeviceCapability(WORD capability, PVOID output, DWORD& result);

  /// Adds the capabilities' own records to the device-capabilities list that travels in the
  /// private DEVMODE's attribute state; these capabilities keep none of their own, so the list
  /// stays as the DEVMODE held it.
  virtual void FillDeviceCapabilitiesList(AttributeBytesIndexedList& /*list*/) const {}

  /// Deletes the cached device capabilities, unless the guard is set: the answers kept here and
  /// the printer's ten capability cache values in the current store (the machine-wide one or
  /// the calling context's); they are collected again on their next use.
  virtual void DeleteCachedDeviceCapabilities();
  /// The printer's capability cache values, by name, and the seed of their cache key.
  static constexpr std::array<WCHAR const*, 10> kCacheValueNames = {
      u"XDevCapPapers",     u"XDevCapPaperNames",  u"XDevCapPaperSizes", u"XDevCapBins",
      u"XDevCapBinNames",   u"XDevCapResolutions", u"XDevCapMediaTypes", u"XDevCapMediaTypeNames",
      u"XDevCapNupOptions", u"XDevCapFormsRecords"};
  static constexpr std::uint32_t kCacheSeed = 0x44435043u;
  /// The hive of the current store: the machine's, or the one of the calling context.
  HKEY GetStoreHive() const;
  bool GetCacheDeletionGuard() const { return m_cacheDeletionGuard; }
  void SetCacheDeletionGuard(bool guard) { m_cacheDeletionGuard = guard; }
  /// Switches the store between the machine-wide one and the calling context's.
  virtual void UseMachineWideStore(bool machineWide) { m_machineWideStore = machineWide; }
  bool IsMachineWideStore() const { return m_machineWideStore; }
  /// Whether the process is the spooler.
  virtual bool IsInSpooler() const;
  HANDLE GetPrinter() const { return m_printer; }
  int GetWorkflowType() const { return m_workflowType; }
  bool IsPrepared() const { return m_prepared; }
  bool IsPublished() const { return m_published; }
  /// The cached forms records, in the order they are answered.
  std::vector<_tag_FormsInfoRec> const& GetFormsRecords() const { return m_forms; }

 private:
  /// The printer's forms database: its form names in order and whether each is a user form.
  struct Form {
    CXString name;
    bool user;
    SIZEL size;
  };
  std::vector<Form> ReadForms() const;
  void BuildFormsRecords();

  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  int m_workflowType = 0;
  bool m_prepared = false;
  bool m_published = false;
  bool m_cacheDeletionGuard = false;
  bool m_machineWideStore = false;
  std::vector<_tag_FormsInfoRec> m_forms;
};
