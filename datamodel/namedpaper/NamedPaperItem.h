// NamedPaperItem: a handle onto one named paper (one entry of the printer's or the user's paper
// list in a settings tree): its name, the temporary and used-in-job marks, and what the device
// check found unsupported.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"
#include "ValueId.h"

class FeatureServices;
class NamedPaperItem;
class Settings;

/// Who removes the entry of a scratch paper that is dropped before it was saved.
class NamedPaperScratchOwner {
 public:
  virtual void DropScratchEntry(NamedPaperItem& item) noexcept = 0;

 protected:
  ~NamedPaperScratchOwner() = default;
};

class NamedPaperItem {
 public:
  /// An item onto the existing entry at `path`; reads its name.
  NamedPaperItem(Settings& settings, FeatureIdWithContext const& path);
  /// An item onto entry `index` of the user list (`user`) or the printer list; reads its name.
  NamedPaperItem(Settings& settings, unsigned int index, bool user);
  /// Same settings, entry, name and temporary mark; not used in the job, nothing recorded.
  NamedPaperItem(NamedPaperItem const& other);
  /// Refers to the other's settings, entry and name; marks and records stay; nothing is written.
  NamedPaperItem& operator=(NamedPaperItem const& other);
  /// A scratch paper still held by its owner has its entry removed.
  ~NamedPaperItem();

  /// A new user paper named `name`, appended to the user list.
  static SharedPtr<NamedPaperItem> CreateNewItem(Settings& settings, ValueId const& name);
  /// A copy of `source`'s entry appended to the user list under `name`.
  static SharedPtr<NamedPaperItem> CreateCopyButWithDifferentName(NamedPaperItem const& source, ValueId const& name);

  ValueId const& GetName() const { return m_name; }
  FeatureIdWithContext const& GetFeatureIdWithContext() const { return m_path; }
  /// Re-points the item at another entry; the name is not read again.
  void SetFeatureIdWithContext(FeatureIdWithContext const& path) { m_path = path; }
  Settings& GetSettings() const { return *m_settings; }

  /// Stores the name and writes it as the entry's "media-col" / "media-key".
  void SetNameInSettings(ValueId const& name);
  /// Reads the name from the entry; "unspecified" when it has none.
  void ReinitializeFromSettings();

  bool IsTemporary() const { return m_temporary; }
  void SetIsTemporary(bool temporary) { m_temporary = temporary; }
  bool IsUsedInJob() const { return m_usedInJob; }
  void SetIsUsedInJob(bool used) { m_usedInJob = used; }
  /// The owner removes the entry when this item is dropped; null when the entry stays.
  void SetScratchOwner(NamedPaperScratchOwner* owner) { m_scratchOwner = owner; }
  bool IsScratch() const { return m_scratchOwner != nullptr; }

  /// True when none of the attributes that describe a paper beyond its name and size is set.
  bool IsNameOnly() const;

  void IdentifyFeatureAsUnsupported(FeatureId const& feature);
  void IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId const& feature);
  bool ContainsUnsupportedFeatures() const { return m_unsupported && !m_unsupported->empty(); }
  bool ContainsUnsupportedValues() const { return m_unsupportedValues && !m_unsupportedValues->empty(); }
  /// Null until a feature was recorded.
  std::vector<FeatureId> const* GetUnsupportedFeatures() const { return m_unsupported.get(); }
  std::vector<FeatureId> const* GetFeaturesWithUnsupportedValues() const { return m_unsupportedValues.get(); }
  /// Clears what an earlier check recorded; the check itself belongs to the services.
  void ValidateAgainstCurrentDevice(FeatureServices& services);

  /// Names equal without regard to case.
  bool operator==(NamedPaperItem const& other) const;
  /// This name sorts before the other's, without regard to case.
  bool operator<(NamedPaperItem const& other) const;

  CXString GetDumpDisplayString(bool verbose) const;
  void Dump(bool) const {}

 private:
  /// A new entry at the end of the chosen list, named `name`.
  NamedPaperItem(Settings& settings, ValueId const& name, bool user);
  /// A copy of `source`'s entry appended to the user list, named `name`.
  NamedPaperItem(NamedPaperItem const& source, ValueId const& name);

  Settings* m_settings;
  FeatureIdWithContext m_path;
  ValueId m_name;
  bool m_temporary = false;
  bool m_usedInJob = false;
  std::unique_ptr<std::vector<FeatureId>> m_unsupported;
  std::unique_ptr<std::vector<FeatureId>> m_unsupportedValues;
  NamedPaperScratchOwner* m_scratchOwner = nullptr;
};

/// The keyword of a value as the user sees it, for comparisons and listings.
CXString NamedPaperKeyword(ValueId const& value);
