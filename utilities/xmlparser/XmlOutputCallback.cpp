// XmlOutputByteBufferCallback: appends serialised bytes to its buffer.
#include "XmlOutputCallback.h"

void XmlOutputByteBufferCallback::HandleOutput(unsigned char const* bytes, unsigned long length) {
  if (!bytes || length == 0) return;
  m_target.insert(m_target.end(), bytes, bytes + length);
}
