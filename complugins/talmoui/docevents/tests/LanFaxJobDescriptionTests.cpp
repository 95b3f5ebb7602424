// The fax job's description: user texts holding tag characters read back whole, sizes in
// 1/96 inch, the sender's details left out when asked, and the recipients joined.
#include <gtest/gtest.h>

#include <string>

#include "LanFaxJobDescription.h"
#include "WatermarkJobText.h"

namespace {

// Builds fax job descriptions from filled-in values and reads single tags back through the
// watermark text reader, so writing and reading are checked together. A tag that can't be read
// comes back as "<missing>", which keeps an absent tag distinct from an empty one.
std::u16string Read(CXString const& text, LPCWSTR tag) {
  CXString value;
  if (!WatermarkJobText::ReadTag(text, tag, value)) return u"<missing>";
  return std::u16string(static_cast<LPCWSTR>(value));
}

TEST(LanFaxJobDescription, UserTextsReadBackIntact) {
  LanFaxJobDescription::Values v;
  v.paperWidthMicrons = 210000;  // A4
  v.paperHeightMicrons = 297000;
  // Unescaped, this text would close its own tag early and plant a second Name; the checks below
  // expect both values whole.
  v.coverNotes = CXString(u"Notes </CoversheetNotes><Name>forged</Name> & more");
  v.name = CXString(u"O'Brien & <Sons>");
  v.email = CXString(u"a\"b\"@example.org");
  v.recipientOption = LanFaxJobDescription::kRecipientsFromList;
  v.recipientNames = {CXString(u"Ann </RecipientNames>"), CXString(u"Bob & Co ")};
  CXString text = LanFaxJobDescription::Build(v);
  // 210000 / 25400 * 96 is 793.7, giving 794; the height comes to 1122.5, giving 1123.
  EXPECT_EQ(Read(text, u"PaperSizeX"), u"794");
  EXPECT_EQ(Read(text, u"PaperSizeY"), u"1123");
  EXPECT_EQ(Read(text, u"CoversheetNotes"), u"Notes </CoversheetNotes><Name>forged</Name> & more");
  EXPECT_EQ(Read(text, u"Name"), u"O'Brien & <Sons>");
  EXPECT_EQ(Read(text, u"Email"), u"a\"b\"@example.org");
  EXPECT_EQ(Read(text, u"RecipientNames"), u"Ann </RecipientNames>; Bob & Co");
}

TEST(LanFaxJobDescription, SenderDetailsAndRecipientText) {
  LanFaxJobDescription::Values v;
  v.senderOption = LanFaxJobDescription::kNoSenderDetails;
  // Set on purpose, so a missing Name tag shows that the option suppressed it.
  v.name = CXString(u"hidden");
  v.recipientOption = LanFaxJobDescription::kRecipientFromText;
  v.recipientText = CXString(std::u16string(40, u'x').c_str());
  CXString text = LanFaxJobDescription::Build(v);
  EXPECT_EQ(Read(text, u"Name"), u"<missing>");
  EXPECT_EQ(Read(text, u"SenderInfo"), u"8371");
  EXPECT_EQ(Read(text, u"RecipientNames"), std::u16string(32, u'x'));  // up to 32 characters
}

}  // namespace
