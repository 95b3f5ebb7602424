// The data model's undo of the current settings: a transaction closed without keeping its
// changes restores what was there, and a kept one can be undone afterwards.
#include <gtest/gtest.h>

#include "FeatureIdWithContext.h"
#include "FeatureRefTransaction.h"
#include "ManagerFixture.h"
#include "Settings.h"

namespace {

constexpr LONG kCopies = 43;  // an integer of the job

FeatureIdWithContext Copies() { return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kCopies))); }

int CopiesOf(DataModelManager& model) {
  int value = -1;
  model.GetCurrentSettingsRef().GetIntegerValue(Copies(), value);
  return value;
}

TEST(DataModelUndo, ADiscardedTransactionRestoresTheCurrentSettings) {
  ManagerFixture model;
  DataModelManager& manager = *model.manager;
  manager.RecordTransactions();
  manager.GetCurrentSettingsRef().SetIntegerValue(Copies(), 2);
  {
    // Left without NotifyAndKeep, as when an observer throws: the change is undone.
    FeatureRefTransaction transaction(manager);
    manager.GetCurrentSettingsRef().SetIntegerValue(Copies(), 5);
    ASSERT_EQ(CopiesOf(manager), 5);
  }
  EXPECT_EQ(CopiesOf(manager), 2);

  {
    FeatureRefTransaction transaction(manager);
    manager.GetCurrentSettingsRef().SetIntegerValue(Copies(), 7);
    transaction.NotifyAndKeep();
  }
  EXPECT_EQ(CopiesOf(manager), 7);
  ASSERT_TRUE(manager.CanUndo());
  manager.UndoLastTransaction();
  EXPECT_EQ(CopiesOf(manager), 2);
}

}  // namespace
