// Benchmarks of a value change with transactions recorded against the same change with
// recording off (ratio): ReplaceValue on a root of 400 children and an addition to a 100-item
// list, each inside a transaction that is kept.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "../../datamodel/attributes/tests/ModelFixture.h"
#include "../../datamodel/datamodeldll/settings/tests/FakeDataModelServices.h"
#include "../../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "Attribute.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"

namespace {

using namespace model_fixture;

constexpr int kChildren = 400;
constexpr int kItems = 100;
// The numbers must stay apart from kJob and kList, since every row and attribute below is
// identified by its number.
constexpr LONG kFirstChild = 100;  // the children are features 100 to 499
constexpr LONG kList = kPageRanges;

/// The fixture's job and list rows, and one integer row per child.
class BenchDictionaries : public ThreadModelDictionaries {
 public:
  BenchDictionaries() : ThreadModelDictionaries(FeatureTables(), ValueDictionaryTables{}, CapabilityDictionaryTables{}) {}

 private:
  // The tables are function statics, built on the first call and shared by every later
  // BenchDictionaries, so the pointers in them stay valid until the program ends.
  static FeatureDictionaryTables const& FeatureTables() {
    static std::vector<std::u16string> names;
    static std::vector<FeatureTableRow> rows;
    if (rows.empty()) {
      // Room for all 400 names is taken up front, because the rows are given c_str() pointers and
      // a growing vector would move the strings.
      names.reserve(kChildren);
      rows.push_back(Row(kJob, u"tlmd-job", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, DataModelIds::PFE_NOT_A_PARENT,
                         DataModelIds::DNE_NO_DEFAULT_NAME));
      rows.push_back(Row(kList, u"page-range", u"page-ranges", AttributeValue::AVTE_INTEGER,
                         DataModelIds::PFE_NOT_A_PARENT, DataModelIds::DNE_NO_DEFAULT_NAME));
      for (int i = 0; i < kChildren; ++i) {
        // Two letters make each name unique, the low one first: i = 27 gives child-bb and i = 399
        // gives child-jp. This works up to 676 children.
        names.push_back(u"child-" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                        std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
        rows.push_back(Row(kFirstChild + i, names.back().c_str(), nullptr, AttributeValue::AVTE_INTEGER,
                           DataModelIds::PFE_NOT_A_PARENT, DataModelIds::DNE_NO_DEFAULT_NAME));
      }
    }
    // Points into rows, so it is made after the loop, and rows must not grow afterwards.
    static const FeatureDictionaryTables features{{rows.data(), rows.size()}, {}, {}, {}, {}, {}, {}, nullptr, 0};
    return features;
  }
};

/// A job attribute with 400 integer children and a list of 100 items, attached to a
/// transaction manager that records or not.
class Tree {
 public:
  explicit Tree(bool record) {
    FeatureIdWithContext root;
    m_root = SharedPtr<Transactor>(
        new Transactor(&m_services.GetTransactionManagerRef(), &m_services.GetFeaturePoliciesRef(), &root));
    m_job = std::make_unique<Attribute>(FeatureId(Feature(kJob)), std::make_unique<ListOfAttributes>());
    m_job->ProcessParentTransactorChange(m_root.Get());
    ListValue& children = m_job->GetValue()->GetListValue();
    for (int i = 0; i < kChildren; ++i) {
      Attribute* child = children.AddAttribute(
          std::make_unique<Attribute>(FeatureId(Feature(kFirstChild + i)), std::make_unique<IntegerValue>(i)));
      // The child that ChangeValue works on is the one in the middle, i = 200, which is feature
      // 300.
      if (i == kChildren / 2) m_child = child;
    }
    auto list = std::make_unique<ListOfValues>();
    for (int i = 0; i < kItems; ++i) list->AddAttributeValue(std::make_unique<IntegerValue>(i));
    m_list = children.AddAttribute(std::make_unique<Attribute>(FeatureId(Feature(kList)), std::move(list)));
    // Recording starts only once the tree is complete, so building it is not recorded.
    if (record) m_services.RecordTransactions();
  }
  // The job goes first, while the root transactor and the services it was attached to still exist.
  ~Tree() { m_job.reset(); }

  void ChangeValue(LONG value) {
    auto ref = m_services.GetOpenTransactionRef();
    m_child->ReplaceValue(std::make_unique<IntegerValue>(value));
    ref->Close(true);
  }
  // The deletion belongs to the same transaction, so the measured time covers an addition and a
  // removal. Without it the list would grow with each run and later runs would not be comparable.
  void AddItem(LONG value) {
    auto ref = m_services.GetOpenTransactionRef();
    static_cast<ListOfValues*>(m_list->GetValue())->AddAttributeValue(std::make_unique<IntegerValue>(value));
    static_cast<ListOfValues*>(m_list->GetValue())->DeleteAttributeByIndex(0);  // back to 100 items
    ref->Close(true);
  }

 private:
  FakeDataModelServices m_services;
  SharedPtr<Transactor> m_root;
  std::unique_ptr<Attribute> m_job;
  // Both pointers are borrowed from the tree that m_job owns.
  Attribute* m_child = nullptr;
  Attribute* m_list = nullptr;
};

// Runs one change on two trees that differ only in recording. The dictionaries are declared first
// so that they outlive both trees.
template <class Change>
void RecordedAgainstNot(benchmark::State& state, Change change) {
  BenchDictionaries dictionaries;
  Tree recorded(true), plain(false);
  LONG value = 0;
  // The recorded side advances the counter, so each of its runs brings a new value; the other side
  // reuses the latest one.
  RunWithPeerRatio(
      state, "ratio_recorded_to_not", [&] { change(recorded, ++value); }, [&] { change(plain, value); });
}

void BM_ReplaceValueRecordedAgainstNot(benchmark::State& state) {
  RecordedAgainstNot(state, [](Tree& tree, LONG value) { tree.ChangeValue(value); });
}
BENCHMARK(BM_ReplaceValueRecordedAgainstNot);

void BM_ListAdditionRecordedAgainstNot(benchmark::State& state) {
  RecordedAgainstNot(state, [](Tree& tree, LONG value) { tree.AddItem(value); });
}
BENCHMARK(BM_ListAdditionRecordedAgainstNot);

}  // namespace
