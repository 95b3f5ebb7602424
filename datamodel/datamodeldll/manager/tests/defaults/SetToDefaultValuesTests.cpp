// Setting current settings back to their defaults: one transaction and one delivery for the
// whole set, the wildcard path left alone, and nothing left open or suspended when the store or
// an observer fails part-way.
#include <gtest/gtest.h>

#include <stdexcept>

#include "../../../settings/tests/RecordingObserver.h"
#include "DefaultsFixture.h"
#include "FeatureChangeId.h"
#include "FeatureIdWithContext.h"
#include "SetOfSettingIds.h"
#include "TransactionManager.h"
#include "TransactionRef.h"
#include "Transactor.h"
#include "capabilities/CapabilityFixture.h"

namespace {

using namespace caps_fixture;
using K = DataModelIds::DefaultSettingsEnum;

class SetToDefaultValuesTest : public ::testing::Test, protected DefaultsModel {
 protected:
  SetToDefaultValuesTest() : current(services.GetCurrentSettingsRef()) {
    // The current settings' changes are recorded for undo, as the data model records them.
    FeatureIdWithContext root;
    m_root = SharedPtr<Transactor>(
        new Transactor(&services.GetTransactionManagerRef(), &services.GetFeaturePoliciesRef(), &root));
    services.GetTransactionManagerRef().SetRootTransactor(m_root);
    current.GetRootAttribute().ProcessParentTransactorChange(m_root.Get());
    services.RecordTransactions();
    groups = services.GetTransactionManagerRef().GetNumberOfGroups();

    defaults.GetSettings(K::DEFAULT_SETTINGS_STANDARD).SetIntegerValue(copies, 1);
    defaults.GetSettings(K::DEFAULT_SETTINGS_STANDARD).SetIntegerValue(trayCopies, 2);
    current.SetIntegerValue(copies, 5);
    current.SetIntegerValue(trayCopies, 6);
    services.NotifyObservers();
    for (FeatureIdWithContext const& path : {copies, trayCopies})
      services.RegisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), path,
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), 26010);
  }
  ~SetToDefaultValuesTest() override {
    for (FeatureIdWithContext const& path : {copies, trayCopies})
      services.UnregisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), path,
                                  FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), 26010);
  }

  SetOfSettingIds Set(std::initializer_list<FeatureIdWithContext> paths) {
    SetOfSettingIds set;
    for (FeatureIdWithContext const& path : paths) set.InsertSetting(path);
    return set;
  }
  void Reset(SetOfSettingIds const& set) {
    services.SetToDefaultValues(set, DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE,
                                DataModelIds::IOEFE_INCLUSIVE);
  }
  int Current(FeatureIdWithContext const& path) {
    int value = -1;
    current.GetIntegerValue(path, value);
    return value;
  }
  /// Whether feature changes are delivered at once again: no mass change is left open.
  bool DeliveryResumed() {
    std::size_t const before = log.size();
    observer.m_react = nullptr;
    current.SetIntegerValue(copies, Current(copies) + 1);
    services.NotifyObservers();
    return log.size() > before;
  }

  /// Whether a later change is a transaction of its own that one undo takes back: nothing was
  /// left open to swallow it.
  bool NextChangeCanBeUndone() {
    int const before = Current(copies);
    Reset(Set({copies}));
    if (Current(copies) != 1 || !services.CanUndo()) return false;
    services.UndoLastTransaction();
    return Current(copies) == before;
  }

  Settings& current;
  FeatureIdWithContext const copies = Path({kCopies});
  FeatureIdWithContext const trayCopies = Path({kTray, kCopies});
  std::vector<Delivery> log;
  RecordingObserver observer{"observer", log};
  std::size_t groups = 0;

 private:
  SharedPtr<Transactor> m_root;
};

TEST_F(SetToDefaultValuesTest, EverySettingOfTheSetTakesItsDefaultAndTheChangesArriveOnce) {
  FeatureIdWithContext const wildcard{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature))};
  Reset(Set({copies, trayCopies, wildcard}));

  EXPECT_EQ(Current(copies), 1);
  EXPECT_EQ(Current(trayCopies), 2);
  ASSERT_EQ(log.size(), 1u);  // one delivery, at the end
  EXPECT_EQ(log[0].changes.size(), 2u);
  EXPECT_EQ(services.featuresAsked.size(), 2u);  // the wildcard path is left alone
  EXPECT_EQ(services.clearPreviousCalls, 1);
  EXPECT_EQ(services.GetTransactionManagerRef().GetNumberOfGroups(), groups);

  // One transaction: a single undo brings both back.
  services.UndoLastTransaction();
  EXPECT_EQ(Current(copies), 5);
  EXPECT_EQ(Current(trayCopies), 6);
}

TEST_F(SetToDefaultValuesTest, AFailingStoreUndoesWhatWasSetAndLeavesNothingOpen) {
  services.failAt = trayCopies;
  EXPECT_THROW(Reset(Set({copies, trayCopies})), std::runtime_error);

  EXPECT_EQ(Current(copies), 5);  // undone
  EXPECT_EQ(services.GetTransactionManagerRef().GetNumberOfGroups(), groups);
  EXPECT_TRUE(DeliveryResumed());
  EXPECT_TRUE(NextChangeCanBeUndone());
}

TEST_F(SetToDefaultValuesTest, AFailingObserverUndoesTheSetAndTheNextChangeCanBeUndone) {
  observer.m_react = [](int calls) {
    if (calls == 1) throw std::runtime_error("the observer failed");
  };
  EXPECT_THROW(Reset(Set({copies, trayCopies})), std::runtime_error);

  EXPECT_EQ(Current(copies), 5);
  EXPECT_EQ(Current(trayCopies), 6);
  EXPECT_EQ(services.GetTransactionManagerRef().GetNumberOfGroups(), groups);
  EXPECT_TRUE(DeliveryResumed());

  EXPECT_TRUE(NextChangeCanBeUndone());
}

}  // namespace
