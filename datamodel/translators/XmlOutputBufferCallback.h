// XmlOutputBufferCallback: receives a serialised document and appends it unchanged to a byte
// buffer (the raw form of an XML export).
#pragma once

#include "XmlOutputCallback.h"

/// The raw form: the bytes as the serializer writes them, after what the buffer holds.
class XmlOutputBufferCallback : public XmlOutputByteBufferCallback {
 public:
  /// The buffer is not owned and must outlive the callback.
  explicit XmlOutputBufferCallback(ByteBuffer& target) : XmlOutputByteBufferCallback(target) {}
};
