// The user's "IsProgrammaticInfoButtonMessageOn" setting as tlmhost reg writes it into the user's
// hive, and as the first-generation engine's host of each new data model reads it: true for the
// DWORD 1, false once the value or the key is gone, and never written by the reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../communications/commdll/tests/HiveValue.h"
#include "ConstraintEngine.h"
#include "ConstraintEngineHost.h"
#include "DataModelManager.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

constexpr char kKey[] = "HKCU\\Software\\Talmo\\PrinterDriver\\UserConfig";
constexpr char kValue[] = "IsProgrammaticInfoButtonMessageOn";

/// What the host of a new data model reads.
bool ReadByANewModel() {
  ProductData product;
  ProductStringLoader loader(product);
  DataModelManager manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CXString(u""), loader, nullptr, false, false);
  auto& engine = dynamic_cast<ConstraintEngine&>(manager.GetConstraintsIntegrator());
  return dynamic_cast<ConstraintEngineHost&>(*engine.GetConstraintEngineHost()).IsProgrammaticInfoButtonMessageOn();
}

TEST(InfoButtonSetting, ReadFromTheUsersHiveAsTlmhostRegWritesIt) {
  tlm::testing::TempRoot root;
  auto tlmhost = [&](std::vector<std::string> args) { return tlm::testing::RunTlmhost(root.Path(), std::move(args)); };
  EXPECT_FALSE(ReadByANewModel());  // no key
  // Reading created nothing: the key is still missing.
  EXPECT_NE(tlmhost({"reg", "query", kKey}).exitCode, 0);

  ASSERT_EQ(tlmhost({"reg", "add", kKey, "/v", kValue, "/t", "REG_DWORD", "/d", "1", "/f"}).exitCode, 0);
  EXPECT_EQ(tlm::testing::UserHiveValue(root.Path(), "UserConfig", kValue), tlm::testing::HiveDword(1));
  EXPECT_TRUE(ReadByANewModel());

  ASSERT_EQ(tlmhost({"reg", "add", kKey, "/v", kValue, "/t", "REG_DWORD", "/d", "0", "/f"}).exitCode, 0);
  EXPECT_FALSE(ReadByANewModel());

  ASSERT_EQ(tlmhost({"reg", "add", kKey, "/v", kValue, "/t", "REG_DWORD", "/d", "1", "/f"}).exitCode, 0);
  ASSERT_EQ(tlmhost({"reg", "delete", kKey, "/v", kValue, "/f"}).exitCode, 0);
  EXPECT_EQ(tlm::testing::UserHiveValue(root.Path(), "UserConfig", kValue), "");
  EXPECT_FALSE(ReadByANewModel());  // the key without the value

  ASSERT_EQ(tlmhost({"reg", "add", kKey, "/v", kValue, "/t", "REG_DWORD", "/d", "1", "/f"}).exitCode, 0);
  ASSERT_EQ(tlmhost({"reg", "delete", kKey, "/f"}).exitCode, 0);
  EXPECT_FALSE(ReadByANewModel());
  EXPECT_NE(tlmhost({"reg", "query", kKey}).exitCode, 0);
}

}  // namespace
