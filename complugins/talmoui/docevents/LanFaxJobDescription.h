// LanFaxJobDescription: the fax job's description the rendering side reads (paper size, cover
// sheet notes, sender and recipients) as tagged text, every user text escaped.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

class LanFaxJobDescription {
 public:
  /// The sender option that leaves the sender's details out, and the recipient options.
  static constexpr LONG kNoSenderDetails = 8371;
  static constexpr LONG kRecipientsFromList = 8360;
  static constexpr LONG kRecipientFromText = 8362;

  struct Values {
    LONG paperWidthMicrons = 0;   ///< feature 375
    LONG paperHeightMicrons = 0;  ///< feature 376
    CXString coverNotes;
    LONG senderOption = 0;  ///< feature 336
    CXString name, email, organization, faxNumber, voiceNumber;
    LONG recipientOption = 0;  ///< feature 335
    std::vector<CXString> recipientNames;
    CXString recipientText;  ///< feature 364
  };

  static CXString Build(Values const& values);
};
