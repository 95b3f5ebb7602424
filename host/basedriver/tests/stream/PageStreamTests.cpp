// PageStream: a context that prints no document (the XPS path's pseudo-context, a context made
// only to measure or render) gets no stream and its events keep their answers; the plug-in's
// discard mark is trusted only as exactly the 4-byte 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobDataEscapes.h"
#include "PageStream.h"
#include "TempRoot.h"
#include "tlmwin/gdi.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"

namespace {

TEST(PageStream, AContextWithoutADocumentGetsNothingAndFailsNothing) {
  HDC const xpsPath = reinterpret_cast<HDC>(static_cast<LONG_PTR>(-1));
  for (HDC dc : {xpsPath, static_cast<HDC>(nullptr)})
    for (PageLanguage language : {PageLanguage::kPostScript, PageLanguage::kPcl, PageLanguage::kPclXl})
      for (INT event : {DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_ENDDOC})
        EXPECT_TRUE(PageStream(nullptr, dc, language, BaseDriverKind::Pcl()).AfterEvent(event)) << event;
}

// The discard item as a printer device context keeps it: only the 4-byte 1 discards the job; an
// item of another size or value (a short item the context would zero-fill into a 1, a wider one
// that starts with a 1) and no item at all print it.
TEST(PageStream, OnlyTheFourByteOneMarksAJobDiscarded) {
  tlm::testing::TempRoot const root;
  std::u16string name = u"Test Driver", driver = u"unidrv.dll", data = u"model.gpd", config = u"unidrvui.dll";
  DRIVER_INFO_2W info{3, name.data(), nullptr, driver.data(), data.data(), config.data()};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  std::u16string printerName = u"Office", port = u"LPT1:";
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = printerName.data();
  printer.pPortName = port.data();
  printer.pDriverName = name.data();
  printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE const added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  ASSERT_NE(added, nullptr) << GetLastError();
  struct Case {
    char const* what;
    std::vector<BYTE> item;
    bool sent, discarded;
  } const cases[] = {
      {"no item", {}, false, false},
      {"the 4-byte 1", {1, 0, 0, 0}, true, true},
      {"the 4-byte 0", {0, 0, 0, 0}, true, false},
      {"the 4-byte 2", {2, 0, 0, 0}, true, false},
      {"a 1 in the high byte", {0, 0, 0, 1}, true, false},
      {"one byte 1", {1}, true, false},
      {"two bytes 1", {1, 0}, true, false},
      {"eight bytes starting with a 1", {1, 0, 0, 0, 0, 0, 0, 0}, true, false},
      {"an empty item", {}, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    HDC const dc = CreateDCW(nullptr, printerName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    if (c.sent) {
      ASSERT_TRUE(EscapeSetJobData(dc, 5, c.item.data(), static_cast<std::uint32_t>(c.item.size())));
    }
    EXPECT_EQ(PageStream::DiscardMarked(dc), c.discarded);
    DeleteDC(dc);
  }
  EXPECT_FALSE(PageStream::DiscardMarked(nullptr));
  ClosePrinter(added);
}

}  // namespace
