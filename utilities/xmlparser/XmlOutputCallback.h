// XmlOutputCallback: the receiver of a serialised document, and its form that appends to a
// ByteBuffer.
#pragma once

#include "ByteBuffer.h"

/// Receives the bytes of a serialised document; the legibility flag asks for the indented form.
class XmlOutputCallback {
 public:
  XmlOutputCallback() = default;
  explicit XmlOutputCallback(bool legible) : m_legible(legible) {}
  virtual ~XmlOutputCallback() = default;

  void SetXmlStreamLegibility(bool legible) { m_legible = legible; }
  bool ExpectingEnhancedLegibilityXml() const { return m_legible; }

  /// Receives bytes of the serialised document.
  virtual void HandleOutput(unsigned char const* bytes, unsigned long length) = 0;
  /// Called once after the last HandleOutput.
  virtual void DoProcessingAtEndOfXmlOutput() {}

 private:
  bool m_legible = false;
};

/// Appends the serialised document to a ByteBuffer, after what it already holds.
class XmlOutputByteBufferCallback : public XmlOutputCallback {
 public:
  explicit XmlOutputByteBufferCallback(ByteBuffer& target) : m_target(target) {}
  void HandleOutput(unsigned char const* bytes, unsigned long length) override;

 private:
  ByteBuffer& m_target;
};
