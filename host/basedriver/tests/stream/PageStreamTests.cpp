// PageStream: a context that prints no document (the XPS path's pseudo-context, a context made
// only to measure or render) gets no stream and its events keep their answers.
#include <gtest/gtest.h>

#include "PageStream.h"
#include "tlmwin/printoem.h"

namespace {

TEST(PageStream, AContextWithoutADocumentGetsNothingAndFailsNothing) {
  HDC const xpsPath = reinterpret_cast<HDC>(static_cast<LONG_PTR>(-1));
  for (HDC dc : {xpsPath, static_cast<HDC>(nullptr)})
    for (PageLanguage language : {PageLanguage::kPostScript, PageLanguage::kPcl, PageLanguage::kPclXl})
      for (INT event : {DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_ENDDOC})
        EXPECT_TRUE(PageStream(nullptr, dc, language, BaseDriverKind::Pcl()).AfterEvent(event)) << event;
}

}  // namespace
