// MsDevmodeBase: the settings a Windows base driver keeps itself (public DEVMODE fields and its own
// features), described by one table and reached through a strategy: the base driver's core helper,
// the property sheet's option items, or the DEVMODE's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "MsDevmodeTables.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"

class MsDevmodeBase {
 public:
  /// The driver words the entries and their tables are chosen by.
  struct DriverWords {
    std::uint64_t pdl = 0;         // PDL kind bits (capability group 0x7C0)
    std::uint64_t baseDriver = 0;  // base-driver capabilities (group 0xF)
    std::uint64_t third = 0;       // colour group (0x1800)
  };
  /// An entry that applies to the driver, with its value table (empty for an integer feature).
  struct Entry {
    MsDevmodeFeatureEntry const* feature;
    std::vector<MsDevmodeValueRow const*> table;
    bool HasTable() const { return !table.empty(); }
  };

  /// Reads the driver words of the printer.
  MsDevmodeBase(HANDLE printer, DEVMODEW* devmode, int mode);
  MsDevmodeBase(HANDLE printer, DEVMODEW* devmode, DriverWords words, int mode);
  virtual ~MsDevmodeBase();
  MsDevmodeBase(MsDevmodeBase const&) = delete;
  MsDevmodeBase& operator=(MsDevmodeBase const&) = delete;

  /// Takes another DEVMODE (owned by the caller); dmSize 220 or more has its names terminated.
  virtual void SetDevmode(DEVMODEW* devmode, int first = 0, int second = 0);
  /// The feature's value: a value enum for a feature with a table, else the integer.
  virtual int GetMsFeatureValue(int feature) = 0;
  virtual void SetMsFeatureValue(int feature, int value) = 0;
  /// Runs after construction.
  virtual void PostConstruct() {}
  virtual void Dump() const {}

  /// A flag property; none is set by these strategies.
  virtual bool GetBoolProperty(int /*property*/) { return false; }
  /// Whether an entry applying to the driver has this base-driver keyword (such as "%MetafileSpooling").
  bool HasSetting(CXString const& keyword) const;

  HANDLE GetPrinter() const { return m_hPrinter; }
  DEVMODEW* GetDevmode() const { return m_pDevmode; }
  DriverWords const& GetDriverWords() const { return m_words; }
  /// The base-driver capabilities have bit 2 or bit 4 (rotated landscape, booklet).
  bool HasAbilityFlag() const { return m_abilityFlag; }
  std::vector<Entry> const& GetEntries() const { return m_entries; }
  /// The first applying entry of the feature; ExceptionMicrosoftFeatureNotFound without one.
  Entry const& FindEntry(int feature) const;
  Entry const* FindEntryOrNull(int feature) const;

  // Helpers shared by the strategies.
  int GetPublicDmFeatureValue_Helper(int feature) const;
  void SetPublicDmFeatureValue_Helper(int feature, int value);
  std::vector<MsDevmodeValueRow const*> const& GetDmValueTable_Helper(int feature) const;
  int GetFeatureValueFromDmValue_Helper(int feature, int dmValue) const;
  int GetMsDmValueFromValueEnum_Helper(int feature, int value) const;
  int GetFeatureValueFromIPrintCoreHelperValue_Helper(int feature, char const* option) const;
  char const* GetIPrintCoreHelperValueFromFeatureValue_Helper(int feature, int value) const;
  int GetFeatureValueFromOptitemSelValue_Helper(int feature, LONG selection) const;
  LONG GetOptitemSelValueFromFeatureValue_Helper(int feature, int value) const;

 protected:
  /// A public feature of the entry read or written straight in the public DEVMODE.
  int GetPublicValue(Entry const& entry) const;
  void SetPublicValue(Entry const& entry, int value);

 private:
  void CollectEntries();
  static void TerminateNames(DEVMODEW* devmode);

  HANDLE m_hPrinter;
  DEVMODEW* m_pDevmode;
  DriverWords m_words;
  bool m_abilityFlag = false;
  int m_mode;
  std::vector<Entry> m_entries;
};

/// Reads and writes the base driver's features through its core helper, by keyword.
class MsDevmodeUsingIPrintCoreHelper : public MsDevmodeBase {
 public:
  MsDevmodeUsingIPrintCoreHelper(HANDLE printer, IPrintCoreHelper* helper, DEVMODEW* devmode,
                                 DEVMODEW* helperDevmode, int mode);
  MsDevmodeUsingIPrintCoreHelper(HANDLE printer, IPrintCoreHelper* helper, DEVMODEW* devmode, DriverWords words,
                                 int mode);
  int GetMsFeatureValue(int feature) override;
  void SetMsFeatureValue(int feature, int value) override;
  /// The keyword the helper knows the feature by.
  static char const* HelperKeyword(MsDevmodeFeatureEntry const& entry);

 private:
  IPrintCoreHelper* m_pHelper;
};

/// Reads and writes the base driver's features through the property sheet's option items.
class MsDevmodeUsingOptitems : public MsDevmodeBase {
 public:
  MsDevmodeUsingOptitems(HANDLE printer, DEVMODEW* devmode, OPTITEM* items, DWORD count, IPrintOemDriverUI* driverUi,
                         DriverWords words, int mode);
  int GetMsFeatureValue(int feature) override;
  void SetMsFeatureValue(int feature, int value) override;
  /// The item of the resource number; ExceptionCpsuiOptitemNotFound without one.
  OPTITEM& FindOptitem(int resource);

 private:
  OPTITEM* m_pItems;
  DWORD m_count;
  IPrintOemDriverUI* m_pDriverUi;
};

/// Reads and writes the public DEVMODE fields and the words of the base driver's own DEVMODE part.
class MsDevmodeUsingReverseEngineering : public MsDevmodeBase {
 public:
  MsDevmodeUsingReverseEngineering(HANDLE printer, DEVMODEW* devmode, int mode);
  MsDevmodeUsingReverseEngineering(HANDLE printer, DEVMODEW* devmode, DriverWords words, int mode);
  int GetMsFeatureValue(int feature) override;
  void SetMsFeatureValue(int feature, int value) override;
  /// The word at `offset` of the private part, or whether the bits of `mask` are all set.
  int GetMsPrivateDmFeatureValue_Helper(int offset, std::uint32_t mask) const;
  void SetMsPrivateDmFeatureValue_Helper(int offset, std::uint32_t mask, int value);
};
