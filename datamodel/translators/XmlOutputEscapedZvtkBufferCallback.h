// XmlOutputEscapedZvtkBufferCallback: receives a serialised document and appends it to a byte
// buffer as PJL comment lines, each line of the document prefixed with "@PJL ZVTK ".
#pragma once

#include "XmlOutputCallback.h"

/// The PJL comment form of a document: "@PJL ZVTK " before the first line (when the buffer is
/// empty) and after every CR LF, and CR LF at the end.
class XmlOutputEscapedZvtkBufferCallback : public XmlOutputCallback {
 public:
  /// The buffer is not owned and must outlive the callback.
  explicit XmlOutputEscapedZvtkBufferCallback(ByteBuffer& target) : m_target(target) {}

  void HandleOutput(unsigned char const* bytes, unsigned long length) override;
  /// Ends the last line with CR LF.
  void DoProcessingAtEndOfXmlOutput() override;

 private:
  ByteBuffer& m_target;
  /// The chunk before ended with a CR that the next chunk may complete to CR LF.
  bool m_bPendingCr = false;
};
