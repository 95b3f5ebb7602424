// A small vocabulary for the settings-tree tests: a feature of every syntax, lists of values,
// a list of collections with a default, "media-col" and a list-of-features capability, built
// into the calling thread's dictionaries; a settings tree over fake services with an observer,
// and helpers that name paths and read what the tree has announced.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AttributeFilterCreator.h"
#include "CapabilityIdWithContext.h"
#include "EventWithFeatureNotification.h"
#include "FakeDataModelServices.h"
#include "FeatureIdWithContext.h"
#include "IDefaultValuesProvider.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValuesItemId.h"
#include "NumberedPath.h"
#include "OptionValue.h"
#include "../../dictionaries/tests/PlainFeatureRow.h"
#include "RecordingObserver.h"
#include "Settings.h"
#include "../../dictionaries/tests/ThreadModelDictionaries.h"

namespace tree_fixture {

using namespace DataModelIds;

constexpr LONG kJob = 2;
constexpr LONG kCopies = 5;        // integer
constexpr LONG kMedia = 6;         // option
constexpr LONG kWidth = 20;        // dimension
constexpr LONG kName = 21;         // string
constexpr LONG kDuplex = 22;       // boolean
constexpr LONG kPages = 23;        // range of integer
constexpr LONG kMargins = 24;      // range of dimension
constexpr LONG kWhen = 25;         // date and time
constexpr LONG kPageRanges = 60;   // list of ranges
constexpr LONG kCovers = 61;       // list of collections (with a default item)
constexpr LONG kResolutions = 62;  // list of resolutions
constexpr LONG kMediaList = 63;    // list of options
constexpr LONG kMediaType = 175;   // option, a member of "media-col"
constexpr LONG kMediaCol = 210;    // collection

constexpr LONG kA4 = 6001;
constexpr LONG kLetter = 6002;
constexpr LONG kPlain = 6003;  // a media type

inline FeatureTableRow Row(LONG feature, WCHAR const* name, AttributeValue::AttributeValueEnum syntax,
                           WCHAR const* listName = nullptr, ParentFeatureEnum parent = PFE_NOT_A_PARENT,
                           CpssSyntax::CpssSyntaxEnum cpss = CpssSyntax::ECPSS_KEYWORD) {
  FeatureTableRow row = PlainFeatureRow(feature, name, listName, syntax);
  row.parentType = parent;
  row.cpssSyntax = cpss;
  return row;
}

/// While it lives, the calling thread's storage holds the dictionaries of the vocabulary above.
class TreeDictionaries : public ThreadModelDictionaries {
 public:
  TreeDictionaries() : ThreadModelDictionaries(FeatureTables(), ValueTables(), CapabilityTables()) {}

 private:
  static FeatureDictionaryTables const& FeatureTables() {
    using V = AttributeValue;
    static const FeatureTableRow features[] = {
        Row(kJob, u"tlmd-job", V::AVTE_LISTOFATTRIBUTES, nullptr, PFE_NOT_A_PARENT, CpssSyntax::ECPSS_COLLECTION),
        Row(kCopies, u"copies", V::AVTE_INTEGER),
        Row(kMedia, u"media", V::AVTE_OPTION),
        Row(kWidth, u"width", V::AVTE_DIMENSION),
        Row(kName, u"name", V::AVTE_STRING),
        Row(kDuplex, u"duplex", V::AVTE_BOOLEAN),
        Row(kPages, u"pages", V::AVTE_RANGEOFINTEGER),
        Row(kMargins, u"margins", V::AVTE_RANGEOFDIMENSION),
        Row(kWhen, u"when", V::AVTE_DATETIME),
        Row(kPageRanges, u"page-range", V::AVTE_RANGEOFINTEGER, u"page-ranges"),
        Row(kCovers, u"cover", V::AVTE_LISTOFATTRIBUTES, u"covers", PFE_CONTEXT_PARENT, CpssSyntax::ECPSS_COLLECTION),
        Row(kResolutions, u"resolution", V::AVTE_RESOLUTION, u"resolutions"),
        Row(kMediaList, u"media-choice", V::AVTE_OPTION, u"media-choices"),
        Row(kMediaType, u"media-type", V::AVTE_OPTION),
        Row(kMediaCol, u"media-col", V::AVTE_LISTOFATTRIBUTES, nullptr, PFE_IMPLIED_PARENT, CpssSyntax::ECPSS_COLLECTION),
    };
    static const FeatureDictionaryTables tables{{features, std::size(features)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
    return tables;
  }
  static ValueDictionaryTables const& ValueTables() {
    static const LONG media[] = {kMedia, kMediaList};
    static const LONG mediaType[] = {kMediaType};
    static const LONG any[] = {1};
    static const ValueTableRow values[] = {
        {VE_UNSPECIFIED_5001, any, 1, AttributeValue::AVTE_OPTION, u"unspecified"},
        {kA4, media, 2, AttributeValue::AVTE_OPTION, u"a4"},
        {kLetter, media, 2, AttributeValue::AVTE_OPTION, u"letter"},
        {kPlain, mediaType, 1, AttributeValue::AVTE_OPTION, u"plain"},
    };
    static const ValueDictionaryTables tables{{values, std::size(values)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    return tables;
  }
  static CapabilityDictionaryTables const& CapabilityTables() {
    static const CapabilityTableRow capabilities[] = {
        {u"job-features-supported", kJob, CAPTYPE_SUPPORTED_FEATURES, true, AttributeValue::AVTE_OPTION,
         CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_DRIVER_DEFINED},
    };
    static const CapabilityDictionaryTables tables{
        {capabilities, std::size(capabilities)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    return tables;
  }
};

inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// Paths as numbers: {kCovers, -1, kCopies} is "copies" in item 0 of "covers".
using numbered_path::Path;

/// The list of features supported at the top of the job.
inline CapabilityIdWithContext JobFeatures() { return CapabilityIdWithContext(FeatureIdWithContext(), CAPTYPE_SUPPORTED_FEATURES); }

/// "copies" 1 and "media" a4: the default of every new cover.
class CoverDefaults : public IDefaultValuesProvider {
 public:
  std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(FeatureIdWithContext const& path) const override {
    std::vector<ListOfValuesItemId> items;
    if (path.GetFeatureId(items).GetFeatureEnum() != kCovers || items.empty()) return nullptr;
    auto cover = std::make_unique<ListOfAttributes>();
    cover->AddAttribute(std::make_unique<Attribute>(F(kCopies), std::make_unique<IntegerValue>(1)));
    cover->AddAttribute(std::make_unique<Attribute>(F(kMedia), std::make_unique<OptionValue>(V(kA4))));
    return cover;
  }
};

/// A path as text: features by enum, items as "#index", capabilities as "cap(feature,type)".
inline std::string Text(SettingIdWithContext const& path) {
  std::string text = path.GetPathKind() == AttributeId::AIE_CAPABILITYID ? "C[" : "[";
  SettingIdWithContextIterator iterator = path.GetIterator();
  bool first = true;
  while (iterator.MoreAttributeIds()) {
    AttributeId const& id = iterator.GetNext();
    if (!first) text += ' ';
    first = false;
    switch (id.GetAttributeIdType()) {
      case AttributeId::AIE_FEATUREID:
        text += std::to_string(static_cast<FeatureId const&>(id).GetFeatureEnum());
        break;
      case AttributeId::AIE_LISTOFVALUESITEMID:
        text += "#" + std::to_string(static_cast<ListOfValuesItemId const&>(id).GetItemIndex());
        break;
      case AttributeId::AIE_CAPABILITYID:
        text += "cap" + std::to_string(static_cast<CapabilityId const&>(id).GetFeatureEnum());
        break;
      default:
        text += "?";
    }
  }
  return text + "]";
}

/// A settings tree of the current instance over fake services, with an observer registered so
/// that it announces, and a record of the list-item events.
class TreeTest : public ::testing::Test {
 protected:
  TreeTest() : m_creator(&m_services.GetFeaturePoliciesRef(), DM_MODE_DOC_AND_DEVICE) {
    // The wildcard feature reaches the observer with every path of the instance.
    m_services.GetFeatureChangeObserverManagerRef().RegisterObserver(
        m_observer, SETTINGS_CURRENT, SharedPath(Path({1}).Clone().release()), FEAT_CHANGE_ANY, 26007);
    m_services.RegisterObserver(m_eventObserver, EventId(EVENT_SETTINGS_LIST_ITEMS_DELETED), 26007);
    m_services.RegisterObserver(m_eventObserver, EventId(EVENT_SETTINGS_LIST_ITEMS_REORDERED), 26007);
    m_settings = MakeSettings(SETTINGS_CURRENT);
  }

  using SharedPath = FeatureChangeObserverManager::SharedPath;

  std::unique_ptr<Settings> MakeSettings(SettingsEnum instance, IListOfFeaturesNotifier* notifier = nullptr,
                                         bool withDefaults = true) {
    SettingsContext context(SettingsInstanceId(instance), &m_services.GetFeatureChangeObserverManagerRef(),
                            &m_services.GetEventObserverManagerRef(), &m_creator, notifier,
                            withDefaults ? &m_defaults : nullptr,
                            &m_services.GetFeaturePoliciesRef(), nullptr, true, IOECONTEXT_EXCLUSIVE);
    return std::make_unique<Settings>(context);
  }

  /// What the tree has announced and not yet seen delivered, as "kind path" lines in order.
  std::vector<std::string> Announced() const { return Announced(*m_settings); }
  static std::vector<std::string> Announced(SettingsNotificationManager const& settings) {
    std::vector<std::string> lines;
    for (auto const& [kind, paths] : settings.GetSentNotifications()) {
      std::vector<SetOfSettingIds::SharedPath> members;
      paths.PopulateVector(members);
      for (auto const& path : members) lines.push_back(std::to_string(kind.GetFeatureChangeEnum()) + " " + Text(*path.Get()));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  /// Delivers what is pending (the flush of deferred announcements too) and answers what the
  /// observer received, as "kind path" lines in order.
  std::vector<std::string> Received() {
    m_log.clear();
    m_services.NotifyObservers();
    m_services.NotifyObservers();
    std::vector<std::string> lines;
    for (Delivery const& delivery : m_log) {
      for (FeatureChangeNotification const& change : delivery.changes) {
        lines.push_back(std::to_string(change.GetFeatureChangeId().GetFeatureChangeEnum()) + " " +
                        Text(change.GetSettingIdWithContext()));
      }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  /// Delivers what is pending and forgets it.
  void Deliver() {
    m_services.NotifyObservers();
    m_log.clear();
    m_events.clear();
  }

  TreeDictionaries m_dictionaries;
  FakeDataModelServices m_services;
  AttributeFilterCreator m_creator;
  CoverDefaults m_defaults;
  std::vector<Delivery> m_log;
  RecordingObserver m_observer{"tree", m_log};
  std::vector<Delivery> m_events;
  RecordingObserver m_eventObserver{"events", m_events};
  std::unique_ptr<Settings> m_settings;
};

}  // namespace tree_fixture
