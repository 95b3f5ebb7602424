// Test helper: a sample printer installed with tlmhost into the test's own root, the user's
// DEVMODE with a job type of the test's choosing, and a job printed with `tlmhost job print`.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../../../host/tests/TlmhostRun.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"
#include "XDevmode.h"

namespace tlm::testing {

class SamplePrinterJobTest : public ::testing::Test {
 protected:
  static constexpr char kPrinter[] = "Sample Desk";
  static constexpr LONG kJobType = 36, kFax = 7894, kSecurePrint = 7891, kNormalPrint = 7890, kFaxOut = 332,
                          kCoverSheetCol = 363;

  /// Installs the driver package and adds the printer of `model`, its driver rendering through
  /// the document writer when `documentWriter` (the job's DEVMODE then travels as its item 1).
  void SetUpPrinter(std::string const& model, bool documentWriter) {
    if (!std::filesystem::exists(std::filesystem::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", model}).exitCode, 0);
    if (documentWriter) {
      ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "xBaseDriverCaps", "0400000000000000", "--type",
                         "REG_BINARY"}).exitCode, 0);
    }
    // A setting kept gives the user a DEVMODE that carries the job's settings.
    ASSERT_EQ(Tlmhost({"devmode", "settings", kPrinter, "tlmd-watermark=0"}).exitCode, 0);
    std::string const base = (root_.Path() / "user.devmode").string();
    ASSERT_EQ(Tlmhost({"devmode", "show", kPrinter, "--user", "--out", base}).exitCode, 0);
    std::ifstream in(base, std::ios::binary);
    devmode_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(devmode_.size(), sizeof(DEVMODEW));
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return RunTlmhost(root_.Path(), std::move(args)); }

  /// The user's DEVMODE with the job type `type` and the fax settings the print dialog gives a
  /// fax job (no cover sheet, recipients from the list; with `cover`, a cover sheet of these
  /// settings), as a file for `job print --devmode`.
  std::string DevmodeOfJobType(LONG type, std::vector<AttributeBytes> const& cover = {}) {
    std::vector<BYTE> bytes = devmode_;
    XDevmode part;
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(bytes.data()));
    SharedPtr<ByteBuffer> const stored = part.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
    EXPECT_NE(stored.Get(), nullptr);
    if (!stored.Get()) return std::string();
    PersistentAttributes state(*stored.Get(), false, nullptr);
    AttributeBytesNameSpaces spaces = state.GetAttributeBytesNameSpaces();
    AttributeBytesRawList raw;
    spaces.GetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
    AttributeBytesIndexedList list;
    list.ImportFromRawList(raw);
    list.SetAttributeBytes(AttributeBytesFeatureId(kJobType), AttributeBytesOptionValue(AttributeBytesValueId(type)));
    AttributeBytesRawList fax;
    for (auto [feature, value] : {std::pair<LONG, LONG>{334, cover.empty() ? 8210 : 8211}, {335, 8360}, {336, 8370}})
      fax.AddAttributeBytes(
          AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesOptionValue(AttributeBytesValueId(value))));
    if (!cover.empty()) {
      AttributeBytesRawList sheet;
      for (AttributeBytes const& a : cover) sheet.AddAttributeBytes(a);
      fax.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kCoverSheetCol), AttributeBytesListValue(0, sheet)));
    }
    list.SetAttributeBytes(AttributeBytesFeatureId(kFaxOut), AttributeBytesListValue(0, fax));
    raw.ImportFromIndexedList(list);
    spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
    part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, PersistentAttributes(spaces).GetPersistentAttributesState());
    part.WritePropertyBag();
    std::string const file = (root_.Path() / ("job" + std::to_string(type) + ".devmode")).string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  /// Prints one page with the DEVMODE file (its dialogs answered from `answers`, when given);
  /// the job's items by id when the job is still there.
  std::map<int, std::string> PrintAndReadItems(std::string const& devmode, bool& kept, std::string const& answers = {}) {
    std::size_t const before = Lines(Tlmhost({"job", "list", kPrinter}).out).size();
    std::vector<std::string> args = {"job", "print", kPrinter, "--devmode", devmode, "--document", "a job"};
    if (!answers.empty()) {
      std::string const file = (root_.Path() / "answers").string();
      std::ofstream(file, std::ios::binary) << answers;
      args.push_back("--answers");
      args.push_back(file);
    }
    auto const printed = Tlmhost(args);
    lastPrint_ = printed;
    EXPECT_FALSE(HoldsSanitizerReport(printed.err)) << printed.err;
    std::vector<std::string> const after = Lines(Tlmhost({"job", "list", kPrinter}).out);
    kept = after.size() > before;
    std::map<int, std::string> byId;
    if (!kept) return byId;
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = after.back().substr(0, after.back().find('\t'));
    auto const items = Tlmhost({"job", "items", kPrinter, job});
    EXPECT_EQ(items.exitCode, 0) << items.err;
    for (std::string const& line : Lines(items.out)) {
      std::size_t const first = line.find('\t'), second = line.find('\t', first + 1);
      byId[std::stoi(line.substr(0, first))] = line.substr(second + 1);
    }
    return byId;
  }

  TempRoot root_;
  std::vector<BYTE> devmode_;
  /// What the last `job print` of PrintAndReadItems answered.
  TlmhostRun lastPrint_{};
};

}  // namespace tlm::testing
