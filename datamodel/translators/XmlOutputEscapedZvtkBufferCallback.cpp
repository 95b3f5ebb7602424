// XmlOutputEscapedZvtkBufferCallback: the serialised document as PJL comment lines.
#include "XmlOutputEscapedZvtkBufferCallback.h"

#include "TalmoUtilities.h"

namespace {

constexpr char kPrefix[] = "@PJL ZVTK ";
constexpr char kLineBreak[] = "\r\n";
constexpr char kBreakAndPrefix[] = "\r\n@PJL ZVTK ";

void Append(ByteBuffer& out, char const* text, std::size_t length) {
  out.insert(out.end(), reinterpret_cast<unsigned char const*>(text),
             reinterpret_cast<unsigned char const*>(text) + length);
}

}  // namespace

void XmlOutputEscapedZvtkBufferCallback::HandleOutput(unsigned char const* bytes, unsigned long length) {
  if (!bytes || length == 0) return;
  if (m_target.empty()) Append(m_target, kPrefix, sizeof kPrefix - 1);
  auto const* text = reinterpret_cast<char const*>(bytes);
  // A CR LF split between two chunks: the CR went out with the chunk before, its LF and the
  // prefix of the next line go out now.
  if (m_bPendingCr) {
    m_bPendingCr = false;
    if (text[0] == '\n') {
      Append(m_target, kBreakAndPrefix + 1, sizeof kBreakAndPrefix - 2);
      ++text;
      --length;
      if (length == 0) return;
    }
  }
  DWORD whole = static_cast<DWORD>(length);
  if (text[length - 1] == '\r') {
    m_bPendingCr = true;
    --whole;
  }
  TalmoUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(text, whole, kLineBreak, kBreakAndPrefix,
                                                                         m_target);
  if (m_bPendingCr) Append(m_target, "\r", 1);
}

void XmlOutputEscapedZvtkBufferCallback::DoProcessingAtEndOfXmlOutput() {
  m_bPendingCr = false;
  Append(m_target, kLineBreak, sizeof kLineBreak - 1);
}
