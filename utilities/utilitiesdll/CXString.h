// CXString: the reference-counted UTF-16 string of every interface, one shared heap block with
// copy on write and atomic counts.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "tlmwin/types.h"

/// Header of a string block; the characters (capacity + 1 units) follow it directly.
struct CXStringData {
  std::int32_t nRefs;         ///< sharers of the block; -1 marks a locked block (or the shared empty string)
  std::int32_t nDataLength;   ///< characters held, terminator not counted
  std::int32_t nAllocLength;  ///< characters the block can hold, terminator not counted

  /// The first character of the block.
  WCHAR* data() { return reinterpret_cast<WCHAR*>(this + 1); }
};
static_assert(sizeof(CXStringData) == 12, "the block header is three 32-bit integers");

/// A sequence of 16-bit characters held in one block that any number of strings share.
class CXString {
 public:
  /// The shared empty string.
  CXString();
  /// Shares the block of `source`; a locked source is copied into a block of its own.
  CXString(const CXString& source);
  /// Copies a terminated text; null or empty gives the empty string.
  CXString(LPCWSTR text);
  /// Copies exactly `count` characters.
  CXString(LPCWSTR text, int count);
  /// `count` copies of `ch`; a count of 0 or below gives the empty string.
  CXString(WCHAR ch, int count = 1);
  /// Converts a terminated ANSI text with the system ANSI code page.
  CXString(LPCSTR text);
  /// Converts exactly `count` ANSI bytes with the system ANSI code page.
  CXString(LPCSTR text, int count);
  /// Releases the block.
  ~CXString();

  /// Shares the source's block, or copies the characters when either string is locked.
  CXString& operator=(const CXString& source);
  /// Copies a text (null counts as empty), one character, or the ANSI conversion of a text.
  CXString& operator=(LPCWSTR text);
  CXString& operator=(WCHAR ch);
  CXString& operator=(LPCSTR text);

  /// Makes the string empty; a locked string keeps its block.
  void Empty();

  /// Characters held, terminator not counted.
  int GetLength() const { return GetData()->nDataLength; }
  /// Characters the block can hold.
  int GetAllocLength() const { return GetData()->nAllocLength; }
  /// Nonzero when the length is 0.
  int IsEmpty() const { return GetData()->nDataLength == 0; }

  /// The character at `index` (0 to length).
  WCHAR GetAt(int index) const { return m_pchData[index]; }
  WCHAR operator[](int index) const { return m_pchData[index]; }
  /// Makes the block this string's own and stores `ch` at `index` (0 to length - 1).
  void SetAt(int index, WCHAR ch);
  /// The terminated characters.
  operator LPCWSTR() const { return m_pchData; }

  /// This string's character minus the argument's at the first difference (unsigned 16-bit values).
  int Compare(LPCWSTR text) const;
  /// The same operation as Compare under its second exported name.
  int compare(LPCWSTR text) const;
  /// Comparison with letters folded to lower case: negative, zero or positive.
  int CompareNoCase(LPCWSTR text) const;
  /// hash = hash * 31 + character over the characters before the first 0.
  std::uint64_t GetHashValue() const;
  /// 1 when the string is not empty and holds only the digits 0 to 9.
  int IsContainNumericCharsOnly() const;
  /// 1 when every character (before the length or an earlier 0) is a space.
  int IsBlank() const;

  /// `count` characters from `first`, both clamped to the string.
  CXString Mid(int first, int count) const;
  /// The characters from `first` to the end.
  CXString Mid(int first) const;
  /// The first `count` characters.
  CXString Left(int count) const;
  /// The last `count` characters.
  CXString Right(int count) const;
  /// The leading run of characters that are in `set`.
  CXString SpanIncluding(LPCWSTR set) const;
  /// The leading run of characters that are not in `set`.
  CXString SpanExcluding(LPCWSTR set) const;

  /// Index of the first `ch` at or after `start`, or -1.
  int Find(WCHAR ch, int start = 0) const;
  /// Index of the first occurrence of `text` at or after `start`, or -1.
  int Find(LPCWSTR text, int start = 0) const;
  /// Index of the last `ch` before the first 0 character, or -1.
  int ReverseFind(WCHAR ch) const;
  /// The pieces between the separators, empty pieces and a last piece included.
  std::vector<CXString> Tokenize(WCHAR separator) const;

  /// Case mapping and reversal in place, up to the first 0 character.
  void MakeUpper();
  void MakeLower();
  void MakeReverse();

  /// Cuts trailing white space, trailing `ch`, or trailing characters of `set`.
  void TrimRight();
  void TrimRight(WCHAR ch);
  void TrimRight(LPCWSTR set);
  /// Removes leading white space, leading `ch`, or leading characters of `set`.
  void TrimLeft();
  void TrimLeft(WCHAR ch);
  void TrimLeft(LPCWSTR set);

  /// Removes `count` characters at `index`; answers the length before the deletion.
  int Delete(int index, int count = 1);
  /// Inserts `ch` at `index` (clamped); answers the new length.
  int Insert(int index, WCHAR ch);
  /// Inserts `text` at `index` (clamped); answers the new length.
  int Insert(int index, LPCWSTR text);
  /// Replaces every `oldChar` by `newChar`; answers how many.
  int Replace(WCHAR oldChar, WCHAR newChar);
  /// Replaces every occurrence of `oldText` by `newText`; answers how many.
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  /// Removes every `ch`; answers how many were removed.
  int Remove(WCHAR ch);
  /// Removes every character that occurs in `set`; answers the new length.
  int Filter(const CXString& set);
  /// Keeps ASCII letters (when `letters`), digits (when `digits`) and characters of `set`;
  /// answers the new length.
  int Filter(bool letters, bool digits, const CXString& set);

  /// Appends, in place when the block is unshared and has room.
  const CXString& operator+=(const CXString& text);
  const CXString& operator+=(LPCWSTR text);
  const CXString& operator+=(WCHAR ch);

  /// The two parts in one new block (none when both are empty).
  friend CXString operator+(const CXString& a, const CXString& b);
  friend CXString operator+(const CXString& a, LPCWSTR b);
  friend CXString operator+(LPCWSTR a, const CXString& b);
  friend CXString operator+(const CXString& a, WCHAR b);
  friend CXString operator+(WCHAR a, const CXString& b);

  /// A writable pointer to a block of this string's own with room for `minLength` characters.
  LPWSTR GetBuffer(int minLength);
  /// Ends writing: the length becomes `newLength`, or with -1 that of the terminated text.
  void ReleaseBuffer(int newLength = -1);
  /// GetBuffer of `length`, then the length is set to it.
  LPWSTR GetBufferSetLength(int length);
  /// Moves the characters into a block made for the length.
  void FreeExtra();
  /// Makes the block this string's own and locks it against sharing.
  LPWSTR LockBuffer();
  /// Ends the lock of LockBuffer.
  void UnlockBuffer();

  /// Converts the string with its terminator to the ANSI code page into `buffer` of `size`
  /// bytes; answers the bytes written (or, for a null buffer and size 0, the bytes needed).
  int GetAsMultiByte(char* buffer, int size) const;
  /// The ANSI conversion with its terminator, exactly as long as needed.
  std::vector<char> GetAsMultiByte() const;

  /// Formats with printf-style conversions (%s takes a UTF-16 text, %S a narrow one).
  void Format(LPCWSTR format, ...);
  /// Formats with an argument list: the platform's printf engine measures the output, which is
  /// printed once into a block of that size; a format the engine refuses gives the empty text.
  void FormatV(LPCWSTR format, va_list args);
  /// Formats with the system's message formatter (inserts %1, %2 ... from the arguments).
  void FormatMessageW(LPCWSTR format, ...);

  /// Loads string `id` of `module` (null: the program), whatever its length; a missing string
  /// gives the empty string. Nonzero when the text loaded is not empty.
  BOOL LoadStringW(HINSTANCE module, UINT id);
  /// Format with string `id` of `module` as the format.
  void Format(HINSTANCE module, UINT id, ...);
  /// FormatMessageW with string `id` of `module` as the format.
  void FormatMessageW(HINSTANCE module, UINT id, ...);

  /// Takes the text of `window`; answers what the system's GetWindowTextW answered.
  int GetWindowTextW(HWND window);
  /// Sets the text of `window` to this string; answers the system call's result.
  BOOL SetWindowTextW(HWND window) const;

 protected:
  WCHAR* m_pchData;

  CXStringData* GetData() const { return reinterpret_cast<CXStringData*>(m_pchData) - 1; }
  void Init();
  void AllocBuffer(int length);
  void AllocBeforeWrite(int length);
  void AssignCopy(int length, LPCWSTR source);
  void AllocCopy(CXString& dest, int copyLength, int copyIndex, int extraLength) const;
  void ConcatCopy(int length1, LPCWSTR data1, int length2, LPCWSTR data2);
  void ConcatInPlace(int length, LPCWSTR data);
  void CopyBeforeWrite();
  void Release();
  static void Release(CXStringData* data);
  static void FreeData(CXStringData* data);
  static int SafeStrlen(LPCWSTR text);

 private:
  bool IsSharedEmpty() const;
  void AssignAnsi(LPCSTR text, int count);
  int InsertRun(int index, LPCWSTR text, int count);
};

/// Equality and ordering by the sign of Compare.
bool operator==(const CXString& a, const CXString& b);
bool operator==(const CXString& a, LPCWSTR b);
bool operator==(LPCWSTR a, const CXString& b);
bool operator!=(const CXString& a, const CXString& b);
bool operator!=(const CXString& a, LPCWSTR b);
bool operator!=(LPCWSTR a, const CXString& b);
bool operator<(const CXString& a, const CXString& b);
bool operator<(const CXString& a, LPCWSTR b);
bool operator<(LPCWSTR a, const CXString& b);
bool operator>(const CXString& a, const CXString& b);
bool operator>(const CXString& a, LPCWSTR b);
bool operator>(LPCWSTR a, const CXString& b);
bool operator<=(const CXString& a, const CXString& b);
bool operator<=(const CXString& a, LPCWSTR b);
bool operator<=(LPCWSTR a, const CXString& b);
bool operator>=(const CXString& a, const CXString& b);
bool operator>=(const CXString& a, LPCWSTR b);
bool operator>=(LPCWSTR a, const CXString& b);
