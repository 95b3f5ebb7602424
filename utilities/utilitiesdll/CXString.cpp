// CXString: block management, copy on write, searches, changes, conversions and formatting of
// the shared UTF-16 string.
#include "CXString.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "tlmwin/memory.h"
#include "tlmwin/resources.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace {

// The shared empty string: never counted, never released, never written.
struct EmptyBlock {
  CXStringData header;
  WCHAR chars[2];
};
constinit EmptyBlock g_emptyBlock = {{-1, 0, 0}, {0, 0}};
static_assert(offsetof(EmptyBlock, chars) == sizeof(CXStringData));

CXStringData* EmptyData() { return &g_emptyBlock.header; }

std::atomic_ref<std::int32_t> Refs(CXStringData* data) { return std::atomic_ref<std::int32_t>(data->nRefs); }
std::int32_t LoadRefs(CXStringData* data) { return Refs(data).load(std::memory_order_acquire); }

// A length computed from two parts; lengths beyond the 32-bit range cannot be held.
int CheckedLength(std::int64_t length) {
  if (length < 0 || length > INT_MAX - 1) throw std::bad_alloc();
  return static_cast<int>(length);
}

int Capacity(int length) {
  static constexpr int kSteps[] = {6, 12, 16, 20, 24, 32, 64, 128, 256, 512};
  for (int step : kSteps)
    if (length <= step) return step;
  return length;
}

const WCHAR* FindChar(const WCHAR* text, WCHAR ch) {
  for (;; ++text) {
    if (*text == ch) return text;
    if (*text == 0) return nullptr;
  }
}

std::size_t Length(const WCHAR* text) {
  const WCHAR* end = text;
  while (*end) ++end;
  return static_cast<std::size_t>(end - text);
}

const WCHAR* FindText(const WCHAR* text, const WCHAR* pattern) {
  if (*pattern == 0) return text;
  for (; *text; ++text) {
    const WCHAR* a = text;
    const WCHAR* b = pattern;
    while (*a && *a == *b) ++a, ++b;
    if (*b == 0) return text;
  }
  return nullptr;
}

bool InSet(const WCHAR* set, WCHAR ch) { return ch != 0 && FindChar(set, ch) != nullptr; }

bool IsWhiteSpace(WCHAR ch) {
  if (ch == 0x20 || (ch >= 0x09 && ch <= 0x0D)) return true;
  switch (ch) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return ch >= 0x2000 && ch <= 0x200A;
  }
}

// Whether a pointer lies inside the characters of a block.
bool PointsInto(const void* pointer, const WCHAR* begin, int capacity) {
  std::less_equal<const void*> le;
  std::less<const void*> lt;
  return pointer && begin && le(begin, pointer) && lt(pointer, begin + capacity + 1);
}

// The caller's values for a measuring run of the platform's format engine, noting whether a
// text the format reads lies inside the block [self, self + capacity].
class SelfWatchingArgs final : public tlm::platform::VaListArgs {
 public:
  SelfWatchingArgs(va_list args, const WCHAR* self, int capacity)
      : VaListArgs(args), self_(self), capacity_(capacity) {}

  bool SawSelf() const { return sawSelf_; }

  const char16_t* NextWideText() override { return Watch(VaListArgs::NextWideText()); }
  const char* NextNarrowText() override { return Watch(VaListArgs::NextNarrowText()); }
  const UNICODE_STRING* NextCountedWideText() override {
    const UNICODE_STRING* text = VaListArgs::NextCountedWideText();
    if (text) Watch(text->Buffer);
    return text;
  }
  const ANSI_STRING* NextCountedNarrowText() override {
    const ANSI_STRING* text = VaListArgs::NextCountedNarrowText();
    if (text) Watch(text->Buffer);
    return text;
  }

 private:
  template <class Text>
  Text Watch(Text text) {
    if (PointsInto(text, self_, capacity_)) sawSelf_ = true;
    return text;
  }

  const WCHAR* self_;
  int capacity_;
  bool sawSelf_ = false;
};

struct LocalFreeDeleter {
  void operator()(WCHAR* p) const { LocalFree(p); }
};
using LocalText = std::unique_ptr<WCHAR, LocalFreeDeleter>;

// The text FormatMessageW makes of a format text and its arguments; null when it makes none.
LocalText MessageFromFormat(LPCWSTR format, va_list* args) {
  WCHAR* raw = nullptr;
  const DWORD result = ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, 0, 0,
                                        reinterpret_cast<LPWSTR>(&raw), 0, args);
  LocalText message(raw);
  if (result == 0) message.reset();
  return message;
}

}  // namespace

// ---- Construction, assignment and release ---------------------------------------------------

CXString::CXString() { Init(); }

CXString::CXString(const CXString& source) {
  CXStringData* data = source.GetData();
  if (LoadRefs(data) >= 0) {
    Refs(data).fetch_add(1, std::memory_order_relaxed);
    m_pchData = source.m_pchData;
  } else {
    Init();
    AssignCopy(data->nDataLength, source.m_pchData);
  }
}

CXString::CXString(LPCWSTR text) {
  Init();
  const int length = SafeStrlen(text);
  if (length != 0) {
    AllocBuffer(length);
    std::memcpy(m_pchData, text, static_cast<std::size_t>(length) * sizeof(WCHAR));
  }
}

CXString::CXString(LPCWSTR text, int count) {
  Init();
  if (count > 0 && text) {
    AllocBuffer(count);
    std::memcpy(m_pchData, text, static_cast<std::size_t>(count) * sizeof(WCHAR));
  }
}

CXString::CXString(WCHAR ch, int count) {
  Init();
  if (count > 0) {
    AllocBuffer(count);
    std::fill_n(m_pchData, count, ch);
  }
}

CXString::CXString(LPCSTR text) {
  Init();
  if (text && *text) AssignAnsi(text, -1);
}

CXString::CXString(LPCSTR text, int count) {
  Init();
  if (text && count > 0) AssignAnsi(text, count);
}

CXString::~CXString() { Release(GetData()); }

CXString& CXString::operator=(const CXString& source) {
  if (m_pchData == source.m_pchData) return *this;
  CXStringData* mine = GetData();
  CXStringData* theirs = source.GetData();
  if ((LoadRefs(mine) < 0 && mine != EmptyData()) || LoadRefs(theirs) < 0) {
    AssignCopy(theirs->nDataLength, source.m_pchData);
  } else {
    Refs(theirs).fetch_add(1, std::memory_order_relaxed);
    Release(mine);
    m_pchData = source.m_pchData;
  }
  return *this;
}

CXString& CXString::operator=(LPCWSTR text) {
  AssignCopy(SafeStrlen(text), text);
  return *this;
}

CXString& CXString::operator=(WCHAR ch) {
  AssignCopy(1, &ch);
  return *this;
}

CXString& CXString::operator=(LPCSTR text) {
  CXString converted(text);
  AssignCopy(converted.GetLength(), converted.m_pchData);
  return *this;
}

void CXString::Empty() {
  CXStringData* data = GetData();
  if (data->nDataLength == 0) return;
  if (LoadRefs(data) < 0) {
    data->nDataLength = 0;
    m_pchData[0] = 0;
  } else {
    Release();
  }
}

// ---- Access and comparison ------------------------------------------------------------------

void CXString::SetAt(int index, WCHAR ch) {
  CopyBeforeWrite();
  m_pchData[index] = ch;
}

int CXString::Compare(LPCWSTR text) const {
  int i = 0;
  while (text[i] != 0 && text[i] == m_pchData[i]) ++i;
  return static_cast<int>(static_cast<std::uint16_t>(m_pchData[i])) -
         static_cast<int>(static_cast<std::uint16_t>(text[i]));
}

int CXString::compare(LPCWSTR text) const { return Compare(text); }

int CXString::CompareNoCase(LPCWSTR text) const {
  for (int i = 0;; ++i) {
    const int a = tlm::platform::DowncaseChar(m_pchData[i]);
    const int b = tlm::platform::DowncaseChar(text[i]);
    if (a != b || a == 0) return a - b;
  }
}

std::uint64_t CXString::GetHashValue() const {
  std::uint64_t hash = 0;
  for (const WCHAR* p = m_pchData; *p; ++p) hash = hash * 31 + static_cast<std::uint16_t>(*p);
  return hash;
}

int CXString::IsContainNumericCharsOnly() const {
  const int length = GetLength();
  if (length == 0) return 0;
  for (int i = 0; i < length; ++i)
    if (m_pchData[i] < u'0' || m_pchData[i] > u'9') return 0;
  return 1;
}

int CXString::IsBlank() const {
  const int length = GetLength();
  for (int i = 0; i < length && m_pchData[i] != 0; ++i)
    if (m_pchData[i] != u' ') return 0;
  return 1;
}

// ---- Extraction and search ------------------------------------------------------------------

CXString CXString::Mid(int first, int count) const {
  const int length = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first > length) return CXString();
  if (static_cast<std::int64_t>(first) + count > length) count = length - first;
  if (first == 0 && count == length) return *this;
  CXString result;
  AllocCopy(result, count, first, 0);
  return result;
}

CXString CXString::Mid(int first) const {
  if (first < 0) first = 0;
  return Mid(first, GetLength() - first);
}

CXString CXString::Left(int count) const {
  if (count < 0) count = 0;
  if (count >= GetLength()) return *this;
  CXString result;
  AllocCopy(result, count, 0, 0);
  return result;
}

CXString CXString::Right(int count) const {
  if (count < 0) count = 0;
  const int length = GetLength();
  if (count >= length) return *this;
  CXString result;
  AllocCopy(result, count, length - count, 0);
  return result;
}

CXString CXString::SpanIncluding(LPCWSTR set) const {
  int n = 0;
  while (InSet(set, m_pchData[n])) ++n;
  return Left(n);
}

CXString CXString::SpanExcluding(LPCWSTR set) const {
  int n = 0;
  while (m_pchData[n] != 0 && !InSet(set, m_pchData[n])) ++n;
  return Left(n);
}

int CXString::Find(WCHAR ch, int start) const {
  if (start >= GetLength()) return -1;
  if (start < 0) start = 0;
  const WCHAR* hit = FindChar(m_pchData + start, ch);
  return hit ? static_cast<int>(hit - m_pchData) : -1;
}

int CXString::Find(LPCWSTR text, int start) const {
  if (start > GetLength()) return -1;
  if (start < 0) start = 0;
  const WCHAR* hit = FindText(m_pchData + start, text);
  return hit ? static_cast<int>(hit - m_pchData) : -1;
}

int CXString::ReverseFind(WCHAR ch) const {
  const WCHAR* last = nullptr;
  const WCHAR* p = m_pchData;
  for (;; ++p) {
    if (*p == ch) last = p;
    if (*p == 0) break;
  }
  return last ? static_cast<int>(last - m_pchData) : -1;
}

std::vector<CXString> CXString::Tokenize(WCHAR separator) const {
  std::vector<CXString> pieces;
  const WCHAR* p = m_pchData;
  if (separator != 0) {
    for (const WCHAR* hit; (hit = FindChar(p, separator)) != nullptr; p = hit + 1)
      pieces.emplace_back(p, static_cast<int>(hit - p));
  }
  const int rest = static_cast<int>(Length(p));
  if (p == m_pchData && rest == GetLength()) pieces.push_back(*this);
  else pieces.emplace_back(p, rest);
  return pieces;
}

// ---- Changes --------------------------------------------------------------------------------

void CXString::MakeUpper() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  for (WCHAR* p = m_pchData; *p; ++p) *p = tlm::platform::UpcaseChar(*p);
}

void CXString::MakeLower() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  for (WCHAR* p = m_pchData; *p; ++p) *p = tlm::platform::DowncaseChar(*p);
}

void CXString::MakeReverse() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  std::reverse(m_pchData, m_pchData + Length(m_pchData));
}

namespace {

// The start of the run of removable characters that reaches the first 0, or null.
template <class Removable>
WCHAR* TrailingRun(WCHAR* p, Removable removable) {
  WCHAR* run = nullptr;
  for (; *p; ++p) {
    if (removable(*p)) {
      if (!run) run = p;
    } else {
      run = nullptr;
    }
  }
  return run;
}

template <class Removable>
int LeadingRun(const WCHAR* p, Removable removable) {
  int n = 0;
  while (p[n] != 0 && removable(p[n])) ++n;
  return n;
}

}  // namespace

void CXString::TrimRight() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  if (WCHAR* run = TrailingRun(m_pchData, IsWhiteSpace)) {
    *run = 0;
    GetData()->nDataLength = static_cast<int>(run - m_pchData);
  }
}

void CXString::TrimRight(WCHAR ch) {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  if (WCHAR* run = TrailingRun(m_pchData, [ch](WCHAR c) { return c == ch; })) {
    *run = 0;
    GetData()->nDataLength = static_cast<int>(run - m_pchData);
  }
}

void CXString::TrimRight(LPCWSTR set) {
  if (IsEmpty() || set == nullptr || *set == 0) return;
  CopyBeforeWrite();
  if (WCHAR* run = TrailingRun(m_pchData, [set](WCHAR c) { return InSet(set, c); })) {
    *run = 0;
    GetData()->nDataLength = static_cast<int>(run - m_pchData);
  }
}

namespace {

template <class Removable>
void TrimLeftBy(CXStringData* data, Removable removable) {
  WCHAR* p = data->data();
  const int n = LeadingRun(p, removable);
  if (n == 0) return;
  const int rest = data->nDataLength - n;
  std::memmove(p, p + n, static_cast<std::size_t>(rest + 1) * sizeof(WCHAR));
  data->nDataLength = rest;
}

}  // namespace

void CXString::TrimLeft() {
  if (IsEmpty() || LeadingRun(m_pchData, IsWhiteSpace) == 0) return;
  CopyBeforeWrite();
  TrimLeftBy(GetData(), IsWhiteSpace);
}

void CXString::TrimLeft(WCHAR ch) {
  auto same = [ch](WCHAR c) { return c == ch; };
  if (IsEmpty() || LeadingRun(m_pchData, same) == 0) return;
  CopyBeforeWrite();
  TrimLeftBy(GetData(), same);
}

void CXString::TrimLeft(LPCWSTR set) {
  if (set == nullptr || *set == 0) return;
  auto inSet = [set](WCHAR c) { return InSet(set, c); };
  if (IsEmpty() || LeadingRun(m_pchData, inSet) == 0) return;
  CopyBeforeWrite();
  TrimLeftBy(GetData(), inSet);
}

int CXString::Delete(int index, int count) {
  if (index < 0) index = 0;
  const int length = GetLength();
  if (count > 0 && index < length) {
    CopyBeforeWrite();
    if (count > length - index) count = length - index;
    const int tail = length - (index + count);
    std::memmove(m_pchData + index, m_pchData + index + count, static_cast<std::size_t>(tail + 1) * sizeof(WCHAR));
    GetData()->nDataLength = length - count;
  }
  return length;
}

int CXString::Insert(int index, WCHAR ch) { return InsertRun(index, &ch, 1); }

int CXString::Insert(int index, LPCWSTR text) {
  const int insertLength = SafeStrlen(text);
  if (insertLength == 0) return GetLength();
  return InsertRun(index, text, insertLength);
}

int CXString::InsertRun(int index, LPCWSTR text, int insertLength) {
  const int length = GetLength();
  index = std::clamp(index, 0, length);
  const int newLength = CheckedLength(static_cast<std::int64_t>(length) + insertLength);
  // The text may lie in this string's own block: keep it apart from the moves below.
  std::u16string inserted(text, static_cast<std::size_t>(insertLength));
  CXStringData* old = GetData();
  if (LoadRefs(old) > 1 || old->nAllocLength < newLength) {
    AllocBuffer(newLength);
    std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(length + 1) * sizeof(WCHAR));
    Release(old);
  }
  std::memmove(m_pchData + index + insertLength, m_pchData + index,
               static_cast<std::size_t>(length - index + 1) * sizeof(WCHAR));
  std::memcpy(m_pchData + index, inserted.data(), static_cast<std::size_t>(insertLength) * sizeof(WCHAR));
  GetData()->nDataLength = newLength;
  return newLength;
}

int CXString::Replace(WCHAR oldChar, WCHAR newChar) {
  if (oldChar == newChar) return 0;
  const int length = GetLength();
  const int count = static_cast<int>(std::count(m_pchData, m_pchData + length, oldChar));
  if (count == 0) return 0;
  CopyBeforeWrite();
  std::replace(m_pchData, m_pchData + length, oldChar, newChar);
  return count;
}

int CXString::Replace(LPCWSTR oldText, LPCWSTR newText) {
  const int sourceLength = SafeStrlen(oldText);
  if (sourceLength == 0) return 0;
  const int replacementLength = SafeStrlen(newText);
  // The texts may lie in this string's own block, which the replacement rewrites.
  const std::u16string source(oldText, static_cast<std::size_t>(sourceLength));
  const std::u16string replacement(newText ? newText : u"", static_cast<std::size_t>(replacementLength));

  // Count the occurrences in every 0-separated segment within the length.
  int count = 0;
  const int length = GetLength();
  for (const WCHAR* p = m_pchData; p < m_pchData + length; p += Length(p) + 1) {
    for (const WCHAR* hit; (hit = FindText(p, source.c_str())) != nullptr; p = hit + sourceLength) ++count;
  }
  if (count == 0) return 0;

  const int newLength = CheckedLength(static_cast<std::int64_t>(length) +
                                      static_cast<std::int64_t>(replacementLength - sourceLength) * count);
  CopyBeforeWrite();
  CXStringData* old = GetData();
  if (old->nAllocLength < newLength || LoadRefs(old) > 1) {
    AllocBuffer(newLength);
    std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(length + 1) * sizeof(WCHAR));
    Release(old);
  }

  // Replace left to right; the end moves with the text, so that segments pushed further on by
  // a longer replacement are still searched and stale characters past a shorter one are not.
  int current = length;
  WCHAR* p = m_pchData;
  while (p < m_pchData + current) {
    WCHAR* hit;
    while ((hit = const_cast<WCHAR*>(FindText(p, source.c_str()))) != nullptr) {
      const int balance = current - static_cast<int>(hit - m_pchData + sourceLength);
      std::memmove(hit + replacementLength, hit + sourceLength, static_cast<std::size_t>(balance) * sizeof(WCHAR));
      std::memcpy(hit, replacement.data(), static_cast<std::size_t>(replacementLength) * sizeof(WCHAR));
      p = hit + replacementLength;
      p[balance] = 0;
      current += replacementLength - sourceLength;
    }
    p += Length(p) + 1;
  }
  GetData()->nDataLength = newLength;
  m_pchData[newLength] = 0;
  return count;
}

namespace {

// Keeps the characters within the length that `keep` accepts; answers how many were removed.
template <class Keep>
int Compact(CXStringData* data, Keep keep) {
  WCHAR* p = data->data();
  const int length = data->nDataLength;
  int out = 0;
  for (int i = 0; i < length; ++i)
    if (keep(p[i])) p[out++] = p[i];
  p[out] = 0;
  data->nDataLength = out;
  return length - out;
}

}  // namespace

int CXString::Remove(WCHAR ch) {
  const int length = GetLength();
  if (std::find(m_pchData, m_pchData + length, ch) == m_pchData + length) return 0;
  CopyBeforeWrite();
  return Compact(GetData(), [ch](WCHAR c) { return c != ch; });
}

int CXString::Filter(const CXString& set) {
  const CXString kept(set);  // the set may be this string itself
  const WCHAR* begin = kept.m_pchData;
  const WCHAR* end = begin + kept.GetLength();
  auto keep = [begin, end](WCHAR c) { return std::find(begin, end, c) == end; };
  const int length = GetLength();
  if (std::all_of(m_pchData, m_pchData + length, keep)) return length;
  CopyBeforeWrite();
  Compact(GetData(), keep);
  return GetLength();
}

int CXString::Filter(bool letters, bool digits, const CXString& set) {
  const CXString kept(set);
  const WCHAR* begin = kept.m_pchData;
  const WCHAR* end = begin + kept.GetLength();
  auto keep = [=](WCHAR c) {
    if (letters && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return true;
    if (digits && c >= u'0' && c <= u'9') return true;
    return std::find(begin, end, c) != end;
  };
  const int length = GetLength();
  if (std::all_of(m_pchData, m_pchData + length, keep)) return length;
  CopyBeforeWrite();
  Compact(GetData(), keep);
  return GetLength();
}

const CXString& CXString::operator+=(const CXString& text) {
  ConcatInPlace(text.GetLength(), text.m_pchData);
  return *this;
}

const CXString& CXString::operator+=(LPCWSTR text) {
  ConcatInPlace(SafeStrlen(text), text);
  return *this;
}

const CXString& CXString::operator+=(WCHAR ch) {
  ConcatInPlace(1, &ch);
  return *this;
}

CXString operator+(const CXString& a, const CXString& b) {
  CXString result;
  result.ConcatCopy(a.GetLength(), a.m_pchData, b.GetLength(), b.m_pchData);
  return result;
}

CXString operator+(const CXString& a, LPCWSTR b) {
  CXString result;
  result.ConcatCopy(a.GetLength(), a.m_pchData, CXString::SafeStrlen(b), b);
  return result;
}

CXString operator+(LPCWSTR a, const CXString& b) {
  CXString result;
  result.ConcatCopy(CXString::SafeStrlen(a), a, b.GetLength(), b.m_pchData);
  return result;
}

CXString operator+(const CXString& a, WCHAR b) {
  CXString result;
  result.ConcatCopy(a.GetLength(), a.m_pchData, 1, &b);
  return result;
}

CXString operator+(WCHAR a, const CXString& b) {
  CXString result;
  result.ConcatCopy(1, &a, b.GetLength(), b.m_pchData);
  return result;
}

// ---- Buffer access --------------------------------------------------------------------------

LPWSTR CXString::GetBuffer(int minLength) {
  CXStringData* old = GetData();
  if (LoadRefs(old) > 1 || minLength > old->nAllocLength) {
    const int length = old->nDataLength;
    AllocBuffer(std::max(minLength, length));
    std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(length + 1) * sizeof(WCHAR));
    GetData()->nDataLength = length;
    Release(old);
  }
  return m_pchData;
}

void CXString::ReleaseBuffer(int newLength) {
  CopyBeforeWrite();
  if (IsSharedEmpty()) return;
  CXStringData* data = GetData();
  if (newLength == -1) {
    // The writer may have left no terminator: the block always has one at its capacity.
    newLength = static_cast<int>(std::find(m_pchData, m_pchData + data->nAllocLength, WCHAR(0)) - m_pchData);
  }
  newLength = std::clamp(newLength, 0, data->nAllocLength);
  data->nDataLength = newLength;
  m_pchData[newLength] = 0;
}

LPWSTR CXString::GetBufferSetLength(int length) {
  length = std::max(length, 0);
  GetBuffer(length);
  if (!IsSharedEmpty()) {
    GetData()->nDataLength = length;
    m_pchData[length] = 0;
  }
  return m_pchData;
}

void CXString::FreeExtra() {
  CXStringData* old = GetData();
  if (old->nDataLength == old->nAllocLength) return;
  const int length = old->nDataLength;
  AllocBuffer(length);
  std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(length) * sizeof(WCHAR));
  Release(old);
}

LPWSTR CXString::LockBuffer() {
  LPWSTR buffer = GetBuffer(0);
  if (!IsSharedEmpty()) Refs(GetData()).store(-1, std::memory_order_release);
  return buffer;
}

void CXString::UnlockBuffer() {
  if (!IsSharedEmpty()) Refs(GetData()).store(1, std::memory_order_release);
}

// ---- Conversions ----------------------------------------------------------------------------

int CXString::GetAsMultiByte(char* buffer, int size) const {
  if (size == 0 && buffer != nullptr) return 0;
  const int written = WideCharToMultiByte(CP_ACP, 0, m_pchData, -1, buffer, size, nullptr, nullptr);
  if (written > 0 && buffer != nullptr) buffer[written - 1] = 0;
  return written;
}

std::vector<char> CXString::GetAsMultiByte() const {
  const int needed = GetAsMultiByte(nullptr, 0);
  std::vector<char> bytes(static_cast<std::size_t>(std::max(needed, 0)));
  if (needed > 0) GetAsMultiByte(bytes.data(), needed);
  return bytes;
}

void CXString::AssignAnsi(LPCSTR text, int count) {
  // A block for as many characters as there are bytes holds every conversion.
  const int bytes = count < 0 ? CheckedLength(static_cast<std::int64_t>(std::strlen(text))) : count;
  CXString converted;
  converted.AllocBuffer(bytes);
  int length = 0;
  if (count < 0) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, bytes + 1, converted.m_pchData, bytes + 1);
    if (n > 0) length = static_cast<int>(Length(converted.m_pchData));
  } else {
    length = std::max(0, MultiByteToWideChar(CP_ACP, 0, text, bytes, converted.m_pchData, bytes));
  }
  converted.ReleaseBuffer(length);
  if (length == 0) converted.Release();
  *this = converted;
}

// ---- Formatting -----------------------------------------------------------------------------

void CXString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  try {
    FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CXString::FormatV(LPCWSTR format, va_list args) {
  if (format == nullptr) {
    Empty();
    return;
  }
  // Texts read from this string's own block must survive the print (never the shared empty
  // string: it is never written).
  const WCHAR* self = IsSharedEmpty() ? nullptr : m_pchData;
  // The platform's engine measures the output by the grammar it prints with, so the block holds
  // exactly what the print gives.
  SelfWatchingArgs measureArgs(args, self, GetAllocLength());
  const int measured = tlm::platform::FormatW(nullptr, 0, format, measureArgs);
  if (measured < 0) {
    // A format the engine refuses prints nothing.
    Empty();
    return;
  }
  const int length = CheckedLength(measured);
  const bool selfUsed = measureArgs.SawSelf() || PointsInto(format, self, GetAllocLength());

  if (selfUsed && LoadRefs(GetData()) < 0) {
    // A locked block is never shared: print into a string of its own and copy the result in.
    CXString printed;
    va_list copy;
    va_copy(copy, args);
    try {
      printed.FormatV(format, copy);
    } catch (...) {
      va_end(copy);
      throw;
    }
    va_end(copy);
    AssignCopy(printed.GetLength(), printed.m_pchData);
    return;
  }

  // A second reference makes GetBuffer write into a fresh block, so the texts read stay intact.
  CXString keep;
  if (selfUsed) keep = *this;
  WCHAR* buffer = GetBuffer(length);
  const int capacity = GetAllocLength();
  if (capacity > 0) {
    va_list printArgs;
    va_copy(printArgs, args);
    const int printed = _vsnwprintf(buffer, static_cast<std::size_t>(capacity), format, printArgs);
    va_end(printArgs);
    if (printed < 0 || printed >= capacity) buffer[capacity] = 0;
  }
  ReleaseBuffer(-1);
}

void CXString::FormatMessageW(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  LocalText message = MessageFromFormat(format, &args);
  va_end(args);
  if (!message)
    throw "CXString::FormatMessage(LPCTSTR...): Failed call to FormatMessage() API!\r\n";
  *this = message.get();
}

// ---- String resources ----------------------------------------------------------------------

BOOL CXString::LoadStringW(HINSTANCE module, UINT id) {
  // Most texts fit the stack buffer; a text that fills it may be longer and is loaded again into
  // blocks growing by 256 characters until one has room to spare.
  constexpr int kStep = 256;
  WCHAR stack[kStep];
  int loaded = ::LoadStringW(module, id, stack, kStep);
  if (kStep - loaded > 1) {
    AssignCopy(loaded, stack);
    return loaded > 0;
  }
  int size = kStep;
  do {
    size += kStep;
    loaded = ::LoadStringW(module, id, GetBuffer(size - 1), size);
  } while (size - loaded <= 1);
  ReleaseBuffer(-1);
  return loaded > 0;
}

void CXString::Format(HINSTANCE module, UINT id, ...) {
  CXString format;
  format.LoadStringW(module, id);
  va_list args;
  va_start(args, id);
  try {
    FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CXString::FormatMessageW(HINSTANCE module, UINT id, ...) {
  CXString format;
  format.LoadStringW(module, id);
  va_list args;
  va_start(args, id);
  LocalText message = MessageFromFormat(format, &args);
  va_end(args);
  if (!message)
    throw "CXString::FormatMessage(HINSTANCE,UINT,...): Failed call to FormatMessage() API!\r\n";
  *this = message.get();
}

// ---- Windows -------------------------------------------------------------------------------

int CXString::GetWindowTextW(HWND window) {
  const int length = std::max(0, GetWindowTextLengthW(window));
  if (length == 0) {
    WCHAR none[1] = {0};  // the shared empty string is never written
    const int copied = ::GetWindowTextW(window, none, 1);
    Empty();
    return copied;
  }
  const int copied = ::GetWindowTextW(window, GetBuffer(length), length + 1);
  ReleaseBuffer(-1);
  return copied;
}

BOOL CXString::SetWindowTextW(HWND window) const { return ::SetWindowTextW(window, m_pchData); }

// ---- Block management -----------------------------------------------------------------------

void CXString::Init() { m_pchData = EmptyData()->data(); }

bool CXString::IsSharedEmpty() const { return GetData() == EmptyData(); }

void CXString::AllocBuffer(int length) {
  if (length <= 0) {
    Init();
    return;
  }
  const int capacity = Capacity(length);
  const std::size_t bytes = sizeof(CXStringData) + (static_cast<std::size_t>(capacity) + 1) * sizeof(WCHAR);
  auto* data = static_cast<CXStringData*>(::operator new(bytes));
  data->nRefs = 1;
  data->nDataLength = length;
  data->nAllocLength = capacity;
  data->data()[length] = 0;
  m_pchData = data->data();
}

void CXString::AllocBeforeWrite(int length) {
  CXStringData* old = GetData();
  if (LoadRefs(old) > 1 || length > old->nAllocLength) {
    AllocBuffer(length);
    Release(old);
  }
}

void CXString::AssignCopy(int length, LPCWSTR source) {
  CXStringData* old = GetData();
  if (LoadRefs(old) > 1 || length > old->nAllocLength) {
    // The source may lie in the old block: it is released only after the copy.
    AllocBuffer(length);
    if (length > 0) std::memcpy(m_pchData, source, static_cast<std::size_t>(length) * sizeof(WCHAR));
    Release(old);
  } else if (length > 0) {
    std::memmove(m_pchData, source, static_cast<std::size_t>(length) * sizeof(WCHAR));
  }
  if (!IsSharedEmpty()) {
    GetData()->nDataLength = length;
    m_pchData[length] = 0;
  }
}

void CXString::AllocCopy(CXString& dest, int copyLength, int copyIndex, int extraLength) const {
  const int newLength = CheckedLength(static_cast<std::int64_t>(copyLength) + extraLength);
  if (newLength == 0) {
    dest.Init();
    return;
  }
  dest.AllocBuffer(newLength);
  std::memcpy(dest.m_pchData, m_pchData + copyIndex, static_cast<std::size_t>(copyLength) * sizeof(WCHAR));
}

void CXString::ConcatCopy(int length1, LPCWSTR data1, int length2, LPCWSTR data2) {
  const int newLength = CheckedLength(static_cast<std::int64_t>(length1) + length2);
  if (newLength == 0) return;
  AllocBuffer(newLength);
  std::memcpy(m_pchData, data1, static_cast<std::size_t>(length1) * sizeof(WCHAR));
  std::memcpy(m_pchData + length1, data2, static_cast<std::size_t>(length2) * sizeof(WCHAR));
}

void CXString::ConcatInPlace(int length, LPCWSTR data) {
  if (length == 0) return;
  CXStringData* old = GetData();
  const int oldLength = old->nDataLength;
  const std::int64_t combined = static_cast<std::int64_t>(oldLength) + length;
  if (LoadRefs(old) > 1 || combined > old->nAllocLength) {
    ConcatCopy(oldLength, m_pchData, length, data);
    Release(old);
  } else {
    std::memmove(m_pchData + oldLength, data, static_cast<std::size_t>(length) * sizeof(WCHAR));
    old->nDataLength = static_cast<int>(combined);
    m_pchData[combined] = 0;
  }
}

void CXString::CopyBeforeWrite() {
  CXStringData* old = GetData();
  if (LoadRefs(old) <= 1) return;
  // Copy first, release after: another sharer may drop the last other reference meanwhile.
  const int length = old->nDataLength;
  AllocBuffer(length);
  std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(length + 1) * sizeof(WCHAR));
  Release(old);
}

void CXString::Release() {
  if (IsSharedEmpty()) return;
  Release(GetData());
  Init();
}

void CXString::Release(CXStringData* data) {
  if (data == EmptyData()) return;
  if (Refs(data).fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) FreeData(data);
}

void CXString::FreeData(CXStringData* data) { ::operator delete(data); }

int CXString::SafeStrlen(LPCWSTR text) {
  return text ? CheckedLength(static_cast<std::int64_t>(Length(text))) : 0;
}

// ---- Comparison operators -------------------------------------------------------------------

bool operator==(const CXString& a, const CXString& b) { return a.Compare(b) == 0; }
bool operator==(const CXString& a, LPCWSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCWSTR a, const CXString& b) { return b.Compare(a) == 0; }
bool operator!=(const CXString& a, const CXString& b) { return a.Compare(b) != 0; }
bool operator!=(const CXString& a, LPCWSTR b) { return a.Compare(b) != 0; }
bool operator!=(LPCWSTR a, const CXString& b) { return b.Compare(a) != 0; }
bool operator<(const CXString& a, const CXString& b) { return a.Compare(b) < 0; }
bool operator<(const CXString& a, LPCWSTR b) { return a.Compare(b) < 0; }
bool operator<(LPCWSTR a, const CXString& b) { return b.Compare(a) > 0; }
bool operator>(const CXString& a, const CXString& b) { return a.Compare(b) > 0; }
bool operator>(const CXString& a, LPCWSTR b) { return a.Compare(b) > 0; }
bool operator>(LPCWSTR a, const CXString& b) { return b.Compare(a) < 0; }
bool operator<=(const CXString& a, const CXString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CXString& a, LPCWSTR b) { return a.Compare(b) <= 0; }
bool operator<=(LPCWSTR a, const CXString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CXString& a, const CXString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CXString& a, LPCWSTR b) { return a.Compare(b) >= 0; }
bool operator>=(LPCWSTR a, const CXString& b) { return b.Compare(a) <= 0; }
