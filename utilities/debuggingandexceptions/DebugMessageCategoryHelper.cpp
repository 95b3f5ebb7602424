// The category table of the debug messages and the lookups between names and masks.
#include "DebugMessageCategoryHelper.h"

#include <iterator>

#include "BoundedTextBuffer.h"
#include "CriticalResource.h"
#include "DebugMessageManager.h"

namespace {

// Names and 64-bit masks are translated into each other here through two static maps filled from
// one constant table. Every lookup first passes EnsureMappingsAreInitializedFast, which goes to
// the lock only while the maps are not yet marked as filled. The name map owns the strings; the
// mask map only points at its keys, so the name map has to be filled first and must keep its
// elements. After that both maps are only read, which is why lookups need no lock.
struct CategoryRow {
  WCHAR const* name;
  std::uint64_t mask;
};

// `n` must lie in 0 to 63. The shift works on a 64-bit one, because an int could not hold bits
// such as Bit(59).
constexpr std::uint64_t Bit(int n) { return 1ull << n; }

// Bit 46 and bits 60 to 63 have no name.
constexpr CategoryRow kCategoryRows[] = {
    {u"errors", Bit(0)},           {u"msgbeep", Bit(1)},        {u"tracemsg", Bit(2)},
    {u"xmsg", Bit(3)},             {u"perf", Bit(4)},           {u"psrdll", Bit(5)},
    {u"pclrdll", Bit(6)},          {u"uicomdll", Bit(7)},       {u"guidll", Bit(8)},
    {u"coredll", Bit(9)},          {u"utildll", Bit(10)},       {u"tlmflowdll", Bit(11)},
    {u"wfiddll", Bit(12)},         {u"wfwudll", Bit(13)},       {u"wmdll", Bit(14)},
    {u"commdll", Bit(15)},         {u"lanfax", Bit(16)},        {u"apwdll", Bit(17)},
    {u"opbreg", Bit(18)},          {u"multiplexer", Bit(19)},   {u"instmanager", Bit(20)},
    {u"ptpcdll", Bit(21)},         {u"xpsfilterdlls", Bit(22)}, {u"tlmdrinstlr", Bit(23)},
    {u"datamodel", Bit(24)},       {u"devmode", Bit(25)},       {u"utils", Bit(26)},
    {u"dictinfra", Bit(27)},       {u"observer", Bit(28)},      {u"xmlparse", Bit(29)},
    {u"criticalsec", Bit(30)},     {u"constraint", Bit(31)},    {u"devintfc", Bit(32)},
    {u"xjobtracker", Bit(33)},     {u"flow", Bit(34)},          {u"registry", Bit(35)},
    {u"attrbytes", Bit(36)},       {u"errinfra", Bit(37)},      {u"thread", Bit(38)},
    {u"entry", Bit(39)},           {u"xlators", Bit(40)},       {u"specpage", Bit(41)},
    {u"attributes", Bit(42)},      {u"attrdump", Bit(43)},      {u"attradv", Bit(44)},
    {u"compress", Bit(45)},        {u"transactions", Bit(47)},  {u"transactors", Bit(48)},
    {u"bctestbed", Bit(49)},       {u"wfqlisdll", Bit(50)},     {u"asynch_http", Bit(51)},
    {u"proc_threads", Bit(52)},    {u"namedpaper", Bit(53)},    {u"featchangedbg", Bit(54)},
    {u"cbrs", Bit(55)},            {u"constraintverbose", Bit(56)}, {u"vont", Bit(57)},
    {u"trayhandler", Bit(58)},     {u"pclxlemitter", Bit(59)},  {u"all", DebugMessageCategories::kAll},
};
// Bits 0 to 59 without 46 give 59 rows, and "all" is the sixtieth. A new category has to change
// this count too.
static_assert(std::size(kCategoryRows) == 60, "59 single-bit names and all");

}  // namespace

std::map<CXString, std::uint64_t> DebugMessageCategoryHelper::m_smapCategoryNamesToBitMask;
std::map<std::uint64_t, CXString const*> DebugMessageCategoryHelper::m_smapCategoryBitMaskToNamesPtr;
std::atomic<bool> DebugMessageCategoryHelper::m_sfMapsInitialized{false};
CXString const DebugMessageCategoryHelper::m_scsEmptyString;

CXString const& DebugMessageCategoryHelper::GetCategoryString(std::uint64_t mask) {
  EnsureMappingsAreInitializedFast();
  auto found = m_smapCategoryBitMaskToNamesPtr.find(mask);
  return found == m_smapCategoryBitMaskToNamesPtr.end() ? m_scsEmptyString : *found->second;
}

// No row has the mask 0, so 0 clearly means an unknown name.
std::uint64_t DebugMessageCategoryHelper::GetCategoryFromString(CXString const& name) {
  EnsureMappingsAreInitializedFast();
  auto found = m_smapCategoryNamesToBitMask.find(name);
  return found == m_smapCategoryNamesToBitMask.end() ? 0 : found->second;
}

void DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories const& categories, WCHAR* buffer,
                                                            std::uint64_t capacity) {
  EnsureMappingsAreInitializedFast();
  BoundedTextBuffer out(buffer, capacity);
  out.Append(u"[");
  for (auto const& [name, mask] : m_smapCategoryNamesToBitMask) {
    // "all" shares a bit with every non-empty set and would otherwise be listed each time. The
    // mask 0x3 gives "[ errors msgbeep ] ".
    if (mask == DebugMessageCategories::kAll || !categories.Contains(mask)) continue;
    out.Append(u" ");
    out.Append(name);
  }
  out.Append(u" ] ");
}

// The lookups test the flag without the lock first; once set, the maps never change again.
void DebugMessageCategoryHelper::EnsureMappingsAreInitializedFast() {
  // The acquire pairs with the release store in InitializeCategoryMappings: a thread that sees
  // true also sees the filled maps.
  if (m_sfMapsInitialized.load(std::memory_order_acquire)) return;
  EnsureMappingsAreInitialized();
}

void DebugMessageCategoryHelper::EnsureMappingsAreInitialized() {
  OwnedCriticalResource lock(DebugMessageManager::GetCriticalResourceRef(), "DbgMsgFacility");
  // Tested again under the lock, since another thread may have filled the maps while this one
  // waited.
  if (!m_sfMapsInitialized.load(std::memory_order_relaxed)) InitializeCategoryMappings();
}

void DebugMessageCategoryHelper::InitializeCategoryMappings() {
  for (CategoryRow const& row : kCategoryRows) m_smapCategoryNamesToBitMask.emplace(CXString(row.name), row.mask);
  // `name` is a reference to the key inside the name map, so its address stays valid: map nodes do
  // not move.
  for (auto const& [name, mask] : m_smapCategoryNamesToBitMask) m_smapCategoryBitMaskToNamesPtr.emplace(mask, &name);
  // Set last. If an insertion throws, the flag stays false and the next lookup runs the fill
  // again; emplace skips what is already there.
  m_sfMapsInitialized.store(true, std::memory_order_release);
}
