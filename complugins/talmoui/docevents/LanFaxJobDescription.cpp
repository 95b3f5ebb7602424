// The fax job's tagged description: sizes in 1/96 inch, texts cut to their fields' lengths and
// escaped so that a name or note can never close a tag early.
#include "LanFaxJobDescription.h"

#include <cmath>

#include "WatermarkJobText.h"

namespace {

constexpr double kMicronsPerInch = 25400.0;

// The limit counts characters as typed: the cut comes before AppendText escapes the text, so it
// can't split an escape.
CXString Cut(CXString const& text, int limit) { return text.GetLength() > limit ? text.Left(limit) : text; }

// The double factor keeps the product from overflowing LONG, and lround takes the nearest unit:
// 210000 microns give 793.7, so 794.
LONG ToScreenUnits(LONG microns) { return static_cast<LONG>(std::lround(microns * 96.0 / kMicronsPerInch)); }

}  // namespace

CXString LanFaxJobDescription::Build(Values const& v) {
  CXString out;
  WatermarkJobText::AppendInt(out, u"PaperSizeX", ToScreenUnits(v.paperWidthMicrons));
  WatermarkJobText::AppendInt(out, u"PaperSizeY", ToScreenUnits(v.paperHeightMicrons));
  WatermarkJobText::AppendText(out, u"CoversheetNotes", v.coverNotes);
  WatermarkJobText::AppendInt(out, u"SenderInfo", v.senderOption);
  // The option itself is written either way; with kNoSenderDetails the five tags are absent, not
  // empty.
  if (v.senderOption != kNoSenderDetails) {
    WatermarkJobText::AppendText(out, u"Name", Cut(v.name, 32));
    WatermarkJobText::AppendText(out, u"Email", Cut(v.email, 60));
    WatermarkJobText::AppendText(out, u"Organization", Cut(v.organization, 60));
    WatermarkJobText::AppendText(out, u"FaxNumber", Cut(v.faxNumber, 47));
    WatermarkJobText::AppendText(out, u"VoiceNumber", Cut(v.voiceNumber, 47));
  }
  WatermarkJobText::AppendInt(out, u"RecipientInfo", v.recipientOption);
  // An option that is neither of the two leaves RecipientNames out altogether.
  if (v.recipientOption == kRecipientsFromList) {
    CXString names;
    for (CXString const& name : v.recipientNames) {
      // Testing the joined text, not the position, keeps empty names at the front from adding a
      // separator: "", "Ann", "Bob" give "Ann; Bob".
      if (!names.IsEmpty()) names += u"; ";
      names += name;
    }
    names.TrimLeft();
    names.TrimRight();
    WatermarkJobText::AppendText(out, u"RecipientNames", names);
  } else if (v.recipientOption == kRecipientFromText) {
    WatermarkJobText::AppendText(out, u"RecipientNames", Cut(v.recipientText, 32));
  }
  return out;
}
