// Test helper: a LAN-fax feature bound to a test printer of the test's own root, with the user's
// desktop folders in that root, the feature's fax data file at hand, and printer device contexts
// whose job is marked as the start of a document marks a fax job.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JobDataEscapes.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace tlm::testing {

template <typename Feature>
class LanFaxFeatureFixture : public ::testing::Test {
 protected:
  /// The job item 19's start-of-document marker.
  static constexpr DWORD kFaxMarker = 0x474B5321u;

  LanFaxFeatureFixture(std::u16string printer, std::u16string driver, std::uint64_t pdlFlags)
      : printerName_(std::move(printer)), driverName_(std::move(driver)), pdlFlags_(pdlFlags) {}

  void SetUp() override {
    setenv("XDG_DATA_HOME", (root_.Path() / "xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_.Path() / "xdgconfig").c_str(), 1);
    printer_ = std::make_unique<TestPrinter>(printerName_, driverName_);
    feature_.Initialize(printer_->Get(), nullptr, false);
    feature_.SetPdlFlags(pdlFlags_);
    CXString const path = feature_.GetFaxDataFilePath();
    data_ = tlm::platform::MapPath(std::u16string_view(path, path.GetLength()));
  }
  void TearDown() override {
    for (char const* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(name);
  }
  /// Replaces the feature's fax data file by `text`.
  void PutDataFile(std::string const& text) {
    std::filesystem::create_directories(data_.parent_path());
    std::filesystem::remove(data_);
    std::ofstream(data_, std::ios::binary) << text;
  }
  /// A printer device context with a started job that carries its job id (item 16) and, with
  /// `marker`, the fax marker (item 19); `job` receives the job's id.
  HDC StartFaxJob(std::vector<BYTE> const& devmode, DWORD& job, bool marker = true) {
    HDC dc = CreateDCW(nullptr, printerName_.c_str(), nullptr, reinterpret_cast<DEVMODEW const*>(devmode.data()));
    EXPECT_NE(dc, nullptr);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"fax";
    int const started = StartDocW(dc, &info);
    EXPECT_GT(started, 0);
    job = static_cast<DWORD>(started);
    if (marker) {
      EXPECT_TRUE(EscapeSetJobData(dc, 19, reinterpret_cast<BYTE const*>(&kFaxMarker), 4));
    }
    EXPECT_TRUE(EscapeSetJobData(dc, 16, reinterpret_cast<BYTE const*>(&job), 4));
    return dc;
  }

  std::u16string printerName_, driverName_;
  std::uint64_t pdlFlags_;
  TempRoot root_;
  std::unique_ptr<TestPrinter> printer_;
  Feature feature_;
  std::filesystem::path data_;
};

}  // namespace tlm::testing
