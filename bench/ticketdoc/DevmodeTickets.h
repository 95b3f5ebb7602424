// The tickets the DEVMODE benchmarks share: a DEVMODE with settings, and print tickets of a given
// size whose last child is that DEVMODE's snapshot.
#pragma once

#include <map>
#include <string>

#include "../../filterpipeline/filterutilities/tests/DevmodeImage.h"
#include "PlatformDom.h"
#include "TalmoUtilities.h"

namespace ticketbench {

using ticketdoc_test::AttributeState;
using ticketdoc_test::DevmodeImage;
using ticketdoc_test::Noise;
using ticketdoc_test::ToBytes;


inline DevmodeImage const& Devmode() {
  static const DevmodeImage image({{1, ToBytes(AttributeState(3, Noise(1500, 1)))}, {13, ticketdoc_test::Bytes(20, 1)}});
  return image;
}

inline std::string Base64(ticketdoc_test::Bytes const& bytes) {
  const DWORD flags = TalmoUtilities::ATL_BASE64_FLAG_NOCRLF;
  int length = TalmoUtilities::Base64EncodeGetRequiredLength(static_cast<int>(bytes.size()), flags);
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  TalmoUtilities::Base64Encode(bytes.data(), static_cast<int>(bytes.size()), text.data(), &length, flags);
  return std::string(text.begin(), text.begin() + length);
}

// A ticket of about `kilobytes` KB: features, then the DEVMODE snapshot as the last child.
inline std::string const& Ticket(int kilobytes) {
  static std::map<int, std::string> tickets;
  std::string& s = tickets[kilobytes];
  if (!s.empty()) return s;
  s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket xmlns:psf=\"") + kFramework +
      "\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:tlmk=\"http://www.talmo.com/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11\" "
      "version=\"1\">\n";
  const std::string snapshot = "  <psf:ParameterInit name=\"tlmk:PageDevmodeSnapshot\"><psf:Value xsi:type=\"xsd:string\">" +
                               Base64(Devmode().bytes) + "</psf:Value></psf:ParameterInit>\n";
  for (int i = 0; s.size() + snapshot.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i) {
    const std::string n = std::to_string(i);
    s += "  <psf:Feature name=\"psk:Feature" + n + "\"><psf:Option name=\"psk:Option" + n +
         "\"><psf:ScoredProperty name=\"psk:Width\"><psf:Value xsi:type=\"xsd:integer\">" + n +
         "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>\n";
  }
  s += snapshot + "</psf:PrintTicket>\n";
  return s;
}

}  // namespace ticketbench
