// A small data model for the feature-reference tests and benchmarks: a feature of every syntax and a list of
// every item syntax, built into the calling thread's dictionaries; fake services with real
// current settings, default settings and undo, and capabilities answered from plain data.
#pragma once

#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "AllFeaturesAttributeFilter.h"
#include "CapabilitiesManager.h"
#include "../CurrentSettingsServices.h"
#include "DefaultSettings.h"
#include "FeatureIdWithContext.h"
#include "FeatureRefComponents.h"
#include "../../../settings/tests/NumberedPath.h"
#include "../../../dictionaries/tests/PlainFeatureRow.h"
#include "RangeOfInteger.h"
#include "Resolution.h"
#include "Settings.h"
#include "SharedFeatureIdIndexedSets.h"
#include "../../../dictionaries/tests/ThreadModelDictionaries.h"
#include "Transactor.h"
#include "TranslatorUpgradeServices.h"

namespace refs_fixture {

using namespace DataModelIds;
using AV = AttributeValue;

// Builds the set of collaborators that a feature reference works with, one set per RefModel.
// RefDictionaries fills the thread's storage from static tables, RefServices supplies the current
// settings and the managers, the fake capabilities and the default settings are made from those
// services, and m_components is built from them all. A test fills the public data of the fake, or
// writes through Current() and StandardDefaults(), and then hands m_components to the reference
// under test. Use a model on the thread that built it, because the dictionaries live in that
// thread's storage.
constexpr LONG kJob = 2;
constexpr LONG kCopies = 5;       // integer
constexpr LONG kMedia = 6;        // option
constexpr LONG kWidth = 20;       // dimension
constexpr LONG kName = 21;        // string
constexpr LONG kDuplex = 22;      // boolean
constexpr LONG kPages = 23;       // range of integer
constexpr LONG kMargins = 24;     // range of dimension
constexpr LONG kWhen = 25;        // date and time
constexpr LONG kBlob = 26;        // bytes
constexpr LONG kResolution = 27;  // resolution
constexpr LONG kPaper = 28;       // page size
constexpr LONG kOpen = 29;        // syntax not given (unspecified)
// Lists of values, one per item syntax.
constexpr LONG kPageRanges = 60;  // ranges
constexpr LONG kCovers = 61;      // collections (a context)
constexpr LONG kMediaList = 63;   // options
constexpr LONG kNames = 64;       // strings
constexpr LONG kBlobs = 65;       // bytes
constexpr LONG kWhens = 66;       // dates and times
constexpr LONG kCounts = 67;      // integers
constexpr LONG kPapers = 68;      // page sizes
constexpr LONG kWidths = 69;      // dimensions
constexpr LONG kFlags = 70;       // booleans
constexpr LONG kMarginList = 71;  // ranges of dimension
constexpr LONG kResolutions = 72; // resolutions
constexpr LONG kFinishing = 80;   // a collection that is a context
constexpr LONG kMediaType = 175;  // option, a member of "media-col"
constexpr LONG kMediaCol = 210;   // collection
constexpr LONG kPrintJotf = 286;  // boolean

// Option values. ValueTables lists kA4 and kLetter for both kMedia and kMediaList, and kPlain for
// kMediaType alone.
constexpr LONG kA4 = 6001;
constexpr LONG kLetter = 6002;
constexpr LONG kPlain = 6003;

// Takes the syntax before the list name, the reverse of PlainFeatureRow, so that a plain feature
// needs three arguments. A list name marks the rows whose feature holds a list; the last two
// arguments matter only for a member of a collection, as kMediaType is of kMediaCol.
inline FeatureTableRow Row(LONG feature, WCHAR const* name, AV::AttributeValueEnum syntax,
                           WCHAR const* listName = nullptr, ParentFeatureEnum parent = PFE_NOT_A_PARENT,
                           LONG memberOf = 0, WCHAR const* memberOfName = nullptr) {
  FeatureTableRow row = PlainFeatureRow(feature, name, listName, syntax);
  row.parentType = parent;
  row.memberOf = memberOf;
  row.memberOfName = memberOfName;
  return row;
}

/// While it lives, the calling thread's storage holds the dictionaries of the vocabulary above.
class RefDictionaries : public ThreadModelDictionaries {
 public:
  // The three table functions run before the base class is built, which is allowed because they
  // are static and touch no member of this object.
  RefDictionaries() : ThreadModelDictionaries(FeatureTables(), ValueTables(), CapabilityTables()) {}

 private:
  static FeatureDictionaryTables const& FeatureTables() {
    // Static, because the tables below point into this array rather than holding the rows. Every
    // model built later gets the same rows, so nothing may change them.
    static const FeatureTableRow features[] = {
        Row(kJob, u"tlmd-job", AV::AVTE_LISTOFATTRIBUTES),
        Row(kCopies, u"copies", AV::AVTE_INTEGER),
        Row(kMedia, u"media", AV::AVTE_OPTION),
        Row(kWidth, u"width", AV::AVTE_DIMENSION),
        Row(kName, u"name", AV::AVTE_STRING),
        Row(kDuplex, u"duplex", AV::AVTE_BOOLEAN),
        Row(kPages, u"pages", AV::AVTE_RANGEOFINTEGER),
        Row(kMargins, u"margins", AV::AVTE_RANGEOFDIMENSION),
        Row(kWhen, u"when", AV::AVTE_DATETIME),
        Row(kBlob, u"blob", AV::AVTE_BYTES),
        Row(kResolution, u"resolution", AV::AVTE_RESOLUTION),
        Row(kPaper, u"paper", AV::AVTE_PAGESIZE),
        Row(kOpen, u"open", AV::AVTE_UNSPECIFIED),
        Row(kPageRanges, u"page-range", AV::AVTE_RANGEOFINTEGER, u"page-ranges"),
        Row(kCovers, u"cover", AV::AVTE_LISTOFATTRIBUTES, u"covers", PFE_CONTEXT_PARENT),
        Row(kMediaList, u"media-choice", AV::AVTE_OPTION, u"media-choices"),
        Row(kNames, u"name-item", AV::AVTE_STRING, u"names"),
        Row(kBlobs, u"blob-item", AV::AVTE_BYTES, u"blobs"),
        Row(kWhens, u"when-item", AV::AVTE_DATETIME, u"whens"),
        Row(kCounts, u"count", AV::AVTE_INTEGER, u"counts"),
        Row(kPapers, u"paper-item", AV::AVTE_PAGESIZE, u"papers"),
        Row(kWidths, u"width-item", AV::AVTE_DIMENSION, u"widths"),
        Row(kFlags, u"flag", AV::AVTE_BOOLEAN, u"flags"),
        Row(kMarginList, u"margin-item", AV::AVTE_RANGEOFDIMENSION, u"margin-list"),
        Row(kResolutions, u"resolution-item", AV::AVTE_RESOLUTION, u"resolutions"),
        Row(kFinishing, u"finishing", AV::AVTE_LISTOFATTRIBUTES, nullptr, PFE_CONTEXT_PARENT),
        Row(kMediaType, u"media-type", AV::AVTE_OPTION, nullptr, PFE_NOT_A_PARENT, kMediaCol, u"media-col"),
        Row(kMediaCol, u"media-col", AV::AVTE_LISTOFATTRIBUTES, nullptr, PFE_IMPLIED_PARENT),
        Row(kPrintJotf, u"tlmd-print-jotf", AV::AVTE_BOOLEAN),
    };
    static const FeatureDictionaryTables tables{{features, std::size(features)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
    return tables;
  }
  static ValueDictionaryTables const& ValueTables() {
    // Each value row points to one of these arrays and gives its length by hand. When a feature is
    // added to an array, raise the count in every row that uses it: kA4 and kLetter both say 2 for
    // media.
    static const LONG media[] = {kMedia, kMediaList};
    static const LONG mediaType[] = {kMediaType};
    static const LONG any[] = {1};
    static const ValueTableRow values[] = {
        {VE_UNSPECIFIED_5001, any, 1, AV::AVTE_OPTION, u"unspecified"},
        {kA4, media, 2, AV::AVTE_OPTION, u"a4"},
        {kLetter, media, 2, AV::AVTE_OPTION, u"letter"},
        {kPlain, mediaType, 1, AV::AVTE_OPTION, u"plain"},
    };
    static const ValueDictionaryTables tables{{values, std::size(values)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    return tables;
  }
  static CapabilityDictionaryTables const& CapabilityTables() {
    static const CapabilityTableRow capabilities[] = {
        {u"job-features-supported", kJob, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION,
         CpssSyntax::ECPSS_1SETOF_KEYWORD, ESS_DRIVER_DEFINED},
    };
    static const CapabilityDictionaryTables tables{
        {capabilities, std::size(capabilities)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    return tables;
  }
};

// F and V turn the plain LONG constants above into the id classes; the cast is needed because the
// ids take enums and the constants are not enumerators.
inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

using numbered_path::Path;

/// The current-settings services without a constraint engine; every filter is one of every feature.
class RefServices : public CurrentSettingsServices {
 public:
  IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
  // The three arguments are ignored: whichever combination a caller asks for, it gets a new filter
  // that includes contexts and features.
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                         IncludeOrExcludeContextsEnum,
                                                         IncludeOrExcludeFeaturesEnum) override {
    return std::make_unique<AllFeaturesAttributeFilter>(&GetFeaturePoliciesRef(), IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE,
                                                        false);
  }
};

/// Capabilities answered from plain data: the supported paths, the ranges, values and
/// resolutions of every feature alike, and the job-ticket answers.
class FakeRefCapabilities : public CapabilitiesManager {
 public:
  // Uses the services while it is being built, so they must exist first; RefModel declares
  // m_services above m_capabilities for this.
  explicit FakeRefCapabilities(RefServices& services)
      : CapabilitiesManager(services, DM_MODE_DOC_AND_DEVICE, false, &services.GetFeatureChangeObserverManagerRef()) {}

  // The answers start out empty, so a fresh fake supports no feature and offers no ranges, values
  // or resolutions until a test fills them in.
  std::vector<FeatureIdWithContext> supported;
  std::vector<RangeOfInteger> ranges;
  std::vector<ValueId> values;
  std::vector<Resolution> resolutions;
  // Says whether the two dimensions below count; while it is false GetDimensionRange does not look
  // at them.
  bool hasDimensionRange = false;
  Dimension dimensionMin;
  Dimension dimensionMax;
  std::vector<LONG> members;
  std::vector<LONG> importable;
  std::vector<LONG> exportable;
  std::vector<LONG> printed;
  /// Every path the job-ticket import test was asked about.
  mutable std::vector<FeatureIdWithContext> askedImportable;

  // Compares whole paths with IsEqual, unlike Lists, which looks at the feature number alone. The
  // two flags make no difference to the answer.
  bool IsFeatureSupported(FeatureIdWithContext const& feature, bool, bool) const override {
    for (FeatureIdWithContext const& path : supported) {
      if (path.IsEqual(feature)) return true;
    }
    return false;
  }
  // Puts a fresh id for each entry of members into the set at index 0, whatever setting is asked
  // about. With no members the loop never asks for that set, and the result is returned as
  // constructed.
  SharedFeatureIdIndexedSets GetSupportedFeatureSets(SettingIdWithContext const&) const override {
    SharedFeatureIdIndexedSets sets;
    for (LONG feature : members) {
      sets.GetSharedFeatureIdSetRef(0).GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(F(feature))));
    }
    return sets;
  }
  // Overwrites out even when the answer is false, so a caller's earlier contents are lost. The
  // supported values and resolutions are answered in the same way.
  bool GetListOfRanges(FeatureIdWithContext const&, std::vector<RangeOfInteger>& out) const override {
    out = ranges;
    return !out.empty();
  }
  // No feature has an integer range here, and the two outputs are left as the caller set them.
  bool GetIntegerRange(FeatureIdWithContext const&, int&, int&) const override { return false; }
  // Unlike the list answers, a false result leaves min and max untouched.
  bool GetDimensionRange(FeatureIdWithContext const&, Dimension& min, Dimension& max) const override {
    if (!hasDimensionRange) return false;
    min = dimensionMin;
    max = dimensionMax;
    return true;
  }
  bool GetSupportedValues(FeatureIdWithContext const&, std::vector<ValueId>& out) const override {
    out = values;
    return !out.empty();
  }
  bool GetSupportedResolutions(FeatureIdWithContext const&, std::vector<Resolution>& out) const override {
    out = resolutions;
    return !out.empty();
  }
  bool IsFeatureUserDefinable(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsRequired(FeatureIdWithContext const&) const override { return false; }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const& path) const override {
    // Recorded before the answer is worked out, so refused paths are kept too, in the order asked
    // and with repeats. The vector is mutable because this override is const. The export and print
    // questions are not recorded.
    askedImportable.push_back(path);
    return Lists(importable, path);
  }
  bool IsExportableToJotf(FeatureIdWithContext const& path) const override { return Lists(exportable, path); }
  bool IsPrintedToJotf(FeatureIdWithContext const& path) const override { return Lists(printed, path); }

 private:
  // Only the path's own feature id is compared and its context is ignored, so listing kMedia
  // answers yes for kMedia in every context. An empty list answers no.
  static bool Lists(std::vector<LONG> const& features, FeatureIdWithContext const& path) {
    for (LONG feature : features) {
      if (path.GetFeatureId().GetFeatureEnum() == feature) return true;
    }
    return false;
  }
};

/// One data model's worth of collaborators, recording transactions for undo.
class RefModel {
 public:
  // The members are initialised in the order they are declared, not in the order written here. The
  // dictionaries, the services and the root path are left out of the list and are
  // default-constructed at their declared places, before the members that use them.
  RefModel()
      : m_capabilities(m_services),
        m_defaults(&m_services, &m_services.GetFeaturePoliciesRef(), &m_services.GetFeatureChangeObserverManagerRef(),
                   &m_services.GetEventObserverManagerRef()),
        m_components(m_services, m_services.GetCurrentSettingsRef(), m_services.GetFeaturePoliciesRef(),
                     m_capabilities, m_defaults),
        m_root(new Transactor(&m_services.GetTransactionManagerRef(), &m_services.GetFeaturePoliciesRef(), &m_rootPath)) {
    m_services.GetTransactionManagerRef().SetRootTransactor(m_root);
    // Ties the root attribute of the current settings to the root transactor, which must already
    // exist.
    Current().GetRootAttribute().ProcessParentTransactorChange(m_root.Get());
    // Comes last, so that recording starts only after the root transactor is in place and the
    // set-up is done.
    m_services.RecordTransactions();
  }

  // The members are built from references and pointers to one another, so a copy's members could
  // still refer to those of the original.
  RefModel(RefModel const&) = delete;
  RefModel& operator=(RefModel const&) = delete;

  Settings& Current() { return m_services.GetCurrentSettingsRef(); }
  // What is written here becomes the default that a reference reports: after setting kCopies to 6,
  // the default value of an integer reference to kCopies is specified.
  Settings& StandardDefaults() { return m_defaults.GetSettings(DEFAULT_SETTINGS_STANDARD); }

  // Declared first, so the dictionaries are in place before any other member is built and stay
  // until the others are destroyed. Keep the order of these members: each one is built from
  // members above it.
  RefDictionaries m_dictionaries;
  RefServices m_services;
  FakeRefCapabilities m_capabilities;
  DefaultSettings m_defaults;
  FeatureRefComponents m_components;
  // Must stay above m_root, whose transactor is given its address.
  FeatureIdWithContext m_rootPath;
  SharedPtr<Transactor> m_root;
};

}  // namespace refs_fixture
