// XDebugPadManager: the one-time search for the debug pad and the splitting of lines into pieces.
#include "XDebugPadManager.h"

#include "CriticalResource.h"
#include "DebugMessageManager.h"

namespace {

constexpr int kWholeLineLimit = 256;
constexpr int kPieceLength = 255;

}  // namespace

XDebugPadManager::XDebugPadManager() = default;

XDebugPadManager::~XDebugPadManager() = default;

int XDebugPadManager::AppendDebugMsg(CXString const& text) {
  int length = text.GetLength();
  if (length < kWholeLineLimit) return AppendLine(text);
  int result = 0;
  for (int first = 0; first < length; first += kPieceLength) result = AppendLine(text.Mid(first, kPieceLength));
  return result;
}

int XDebugPadManager::AppendLine(CXString const& text) {
  if (!m_searched.load(std::memory_order_acquire)) {
    OwnedCriticalResource lock(DebugMessageManager::GetCriticalResourceRef(), "DbgMsgFacility");
    if (!m_searched.load(std::memory_order_relaxed)) {
      m_connected.store(m_connection.Connect());
      m_searched.store(true, std::memory_order_release);
    }
  }
  if (!m_connected.load()) return 0;
  if (!m_connection.Send(std::u16string_view(text, static_cast<std::size_t>(text.GetLength()))))
    m_connected.store(false);
  return m_connected.load() ? 1 : 0;
}
