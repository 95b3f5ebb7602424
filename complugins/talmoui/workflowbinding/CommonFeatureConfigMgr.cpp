// CommonFeatureConfigMgr: the policy's entries (the mobile and the common configuration merged
// in mode 2) and their translation into policy records, a table of words per setting name.
#include "CommonFeatureConfigMgr.h"

#include "CommonConfigurationDataManager.h"

namespace {

constexpr std::uint32_t kDocument = 1, kPrinter = 2;
// Staple's record is the only one that carries kFinishingList; the records of the other settings
// carry kOption.
constexpr std::uint32_t kOption = 2, kFinishingList = 11;
/// The value id of a word none of a setting's words match.
constexpr std::uint32_t kNoValue = 5001;
/// Bidirectional communication on and off (feature 256).
constexpr std::uint32_t kBidiOn = 0x1E46, kBidiOff = 0x1E47;

struct Word {
  char16_t const* word;
  std::uint32_t value;
};

bool Is(CXString const& text, char16_t const* word) { return text.Compare(word) == 0; }

// The words are tried in order and the first equal one wins. A word outside the table gives
// `otherwise`, so a record is still made for it: "TwoSidedLongEdge" gives 5421, a misspelt one
// 5001.
std::uint32_t Lookup(CXString const& word, std::initializer_list<Word> words, std::uint32_t otherwise = kNoValue) {
  for (Word const& w : words)
    if (Is(word, w.word)) return w.value;
  return otherwise;
}

// An unrecognised behaviour counts as 0, and the entry's records are still produced.
std::uint32_t Enforcement(CXString const& behavior) {
  if (Is(behavior, u"EnforcedDefault")) return 1;
  if (Is(behavior, u"EnforcedSetting")) return 2;
  return 0;
}

}  // namespace

CommonFeatureConfigMgr::CommonFeatureConfigMgr(CXString const& firstId, CXString const& secondId, int mode)
    : m_firstId(firstId), m_secondId(secondId), m_mode(mode),
      m_pManager(std::make_unique<CommonConfigurationDataManager>()) {}

CommonFeatureConfigMgr::~CommonFeatureConfigMgr() = default;

// The entry's enforcement is worked out once and stamped on each record it gives. Color with
// "Monochrome" and "EnforcedSetting" gives {1, 115, 2, 5971, 2} and then {1, 673, 2, 6018, 2}.
std::vector<EnforcedFeatureRecord> CommonFeatureConfigMgr::TranslateEntry(ConfigDataStruct const& entry) {
  CXString const& name = entry.m_sFeatureName;
  CXString const& word = entry.m_sSetting;
  std::uint32_t const enforced = Enforcement(entry.m_sBehavior);
  std::vector<EnforcedFeatureRecord> records;
  auto add = [&](std::uint32_t context, std::uint32_t feature, std::uint32_t kind, std::uint32_t value) {
    records.push_back({context, feature, kind, value, enforced});
  };
  if (Is(name, u"2-SidedPrinting")) {
    add(kDocument, 46, kOption,
        Lookup(word, {{u"OneSided", 5420}, {u"TwoSidedLongEdge", 5421}, {u"TwoSidedShortEdge", 5422}}));
  } else if (Is(name, u"Staple")) {
    // "None" has the same id as kNoValue, so a record with 5001 does not tell "None" from an
    // unknown word.
    add(kDocument, 144, kFinishingList, Lookup(word, {{u"None", 5001}, {u"OneStaple", 6254}}));
  } else if (Is(name, u"Color")) {
    add(kDocument, 115, kOption, Lookup(word, {{u"Color", 5970}, {u"Monochrome", 5971}}));
    add(kDocument, 673, kOption, Lookup(word, {{u"Color", 6019}, {u"Monochrome", 6018}}));
  } else if (Is(name, u"ImagesPerPage")) {
    add(kDocument, 215, kOption,
        Lookup(word, {{u"1", 7240}, {u"2", 7241}, {u"4", 7242}, {u"6", 7243}, {u"9", 7244}, {u"16", 7245}}));
  } else if (Is(name, u"JobIdentification")) {
    // Feature 706 falls back to 9585 instead of kNoValue, because it only separates the banner
    // sheet from the rest. "PrintIdInMarginsAllPages" therefore gives 9585 here and 10186 for
    // feature 931.
    add(kDocument, 706, kOption, Lookup(word, {{u"PrintIdOnABannerSheet", 9587}}, 9585));
    add(kDocument, 931, kOption,
        Lookup(word, {{u"PrintIdOnABannerSheet", 10184},
                      {u"DisableJobId", 5001},
                      {u"PrintIdInMarginsFirstPageOnly", 10185},
                      {u"PrintIdInMarginsAllPages", 10186}}));
  } else if (Is(name, u"DeviceCommunication")) {
    if (Is(word, u"DisableBiDi")) {
      add(kPrinter, 750, kOption, 9681);
      add(kPrinter, 256, kOption, kBidiOff);
    } else {
      // Every word but "DisableBiDi" lands here, unknown ones included: communication is on, and
      // feature 750 gets 9680 only for "EnableNotification".
      add(kPrinter, 256, kOption, kBidiOn);
      add(kPrinter, 750, kOption, Is(word, u"EnableNotification") ? 9680 : 9681);
    }
  } else if (Is(name, u"SecurePrintOnly")) {
    add(kPrinter, 486, kOption, Is(word, u"Disabled") ? 8621 : 8620);
  }
  return records;
}

void CommonFeatureConfigMgr::ReadEntries() {
  if (m_mode != 2) {
    m_pManager->GetCommonConfigurationSettings(m_entries, m_firstId, m_secondId, true);
    return;
  }
  m_pManager->GetSdrConfigurationSettings(m_entries);
  // With no mobile entries the common ones are read straight into m_entries; the address
  // comparison below then skips the merge.
  std::vector<ConfigDataStruct>& common = m_entries.empty() ? m_entries : m_commonEntries;
  m_pManager->GetCommonConfigurationSettings(common, m_firstId, m_secondId, true);
  if (&common == &m_entries) return;
  // The common configuration holds over the mobile one for a setting both name.
  for (ConfigDataStruct const& entry : m_commonEntries) {
    bool replaced = false;
    for (ConfigDataStruct& existing : m_entries)
      if (existing.m_sFeatureName.Compare(entry.m_sFeatureName) == 0) {
        // Only setting and behaviour are overwritten, so the entry keeps its place and the record
        // order with it. The loop does not stop at the first match, so duplicates of a name all
        // change.
        existing.m_sSetting = entry.m_sSetting;
        existing.m_sBehavior = entry.m_sBehavior;
        replaced = true;
      }
    // An appended entry is searched too, so if the common configuration repeats a name, its last
    // entry wins.
    if (!replaced) m_entries.push_back(entry);
  }
}

bool CommonFeatureConfigMgr::GetEnforcedFeatureSettings(std::vector<EnforcedFeatureRecord>& records) {
  if (!m_records.empty()) {
    records = m_records;
    return true;
  }
  // An empty policy is not remembered: the next call reads again. On the false return `records` is
  // left untouched.
  if (m_entries.empty()) ReadEntries();
  if (m_entries.empty()) return false;
  // Entries whose names are all unknown leave m_records empty, yet the result is true with no
  // records, and the next call translates again without reading.
  for (ConfigDataStruct const& entry : m_entries)
    for (EnforcedFeatureRecord const& record : TranslateEntry(entry)) m_records.push_back(record);
  records = m_records;
  return true;
}
