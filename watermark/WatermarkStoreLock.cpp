// WatermarkStoreLock: the named mutex of a watermark file, taken for the lock's lifetime.
#include "WatermarkStoreLock.h"

#include "tlmwin/kernel.h"

namespace {

constexpr WCHAR kNamePrefix[] = u"TlmWatermarkStore:";

}  // namespace

WatermarkStoreLock::WatermarkStoreLock(CXString const& path) : m_mutex(MutexName(path)) {
  DWORD const waited = m_mutex.Wait(INFINITE);
  m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CXString WatermarkStoreLock::MutexName(CXString const& path) {
  CXString name(kNamePrefix);
  for (int i = 0; i < path.GetLength(); ++i) {
    WCHAR c = path.GetAt(i);
    if (c == u'\\') c = u'/';
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    name += c;
  }
  return name;
}
