// XmlTranslatorSupport: the job-ticket exception, the trace scope and XML-safe text.
#include "XmlTranslatorSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "BasicExecutionContext.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "tlmwin/paths.h"

namespace xml_translator {

namespace {

// Exceptions and trace entries made here name this path as their source, so it must match what
// readers of those reports look for.
constexpr WCHAR kSourceFile[] = u"datamodel\\translators\\attributetranslatorforxml";

/// Whether `c` may stand in an XML 1.0 document by itself (surrogates are judged in pairs).
bool IsXmlChar(char16_t c) {
  // Tab, LF and CR have to pass before the test below 0x20 turns the other controls away. A lone
  // surrogate such as 0xD83D gets true here, so callers test for surrogates themselves.
  if (c == u'\t' || c == u'\n' || c == u'\r') return true;
  if (c < 0x20) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr WCHAR kWriteFunction[] = u"AttributeTranslatorForXml::ExportFile";

/// Closes its descriptor at the end of its scope and removes its temporary file unless kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : m_path(std::move(pattern)), m_fd(mkstemp(m_path.data())) {}
  ~TemporaryFile() {
    if (m_fd >= 0) ::close(m_fd);
    // An open descriptor means the file exists and Close was not reached, as after a failed write.
    // Once Close has run, it and Rename remove the file on their own failures.
    if (!m_kept && m_fd >= 0) ::unlink(m_path.c_str());
  }
  TemporaryFile(TemporaryFile const&) = delete;
  TemporaryFile& operator=(TemporaryFile const&) = delete;
  bool IsOpen() const { return m_fd >= 0; }
  bool Write(ByteBuffer const& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take fewer bytes than asked: with 10 bytes and a first result of 6, the next
      // turn sends the last 4. An interrupted call is repeated, and a result of 0 counts as
      // failure so that the loop cannot spin.
      const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the target name does not come to stand for
    // contents still waiting to be written.
    return ::fsync(m_fd) == 0;
  }
  bool Close() {
    const int fd = m_fd;
    // Cleared before closing, so that the destructor cannot close the same number again after it
    // may have been reused.
    m_fd = -1;
    const bool closed = ::close(fd) == 0;
    if (!closed) ::unlink(m_path.c_str());
    return closed;
  }
  /// Puts the file in the place of `target`.
  bool Rename(std::filesystem::path const& target) {
    if (::rename(m_path.c_str(), target.c_str()) != 0) {
      ::unlink(m_path.c_str());
      return false;
    }
    m_kept = true;
    return true;
  }

 private:
  // Must stay declared before m_fd: mkstemp, called to initialise m_fd, replaces the X characters
  // of this string in place with the real name.
  std::string m_path;
  int m_fd;
  bool m_kept = false;
};

}  // namespace

void WriteOwnerOnlyFile(CXString const& path, ByteBuffer const& bytes) {
  namespace fs = std::filesystem;
  fs::path target = tlm::platform::MapPath(std::u16string_view(path, static_cast<std::size_t>(path.GetLength())));
  if (target.empty()) TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kWriteFunction, u"");
  // A link is written through: the file it names is replaced, the link stays.
  std::error_code error;
  // Renaming onto a link would replace the link itself, so the path is resolved first.
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    fs::path resolved = fs::weakly_canonical(target, error);
    if (error) TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kWriteFunction, u"");
    target = resolved;
  }
  struct stat st {};
  // A failing stat is let through, since a target that does not exist yet is the normal case for a
  // new file.
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kWriteFunction, u"");
  // mkstemp makes the file with mode 0600 and O_EXCL: nobody else can read or swap it.
  TemporaryFile temporary((target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string());
  if (!temporary.IsOpen()) TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kWriteFunction, u"");
  // Close runs only after a successful Write; otherwise the destructor closes and removes the
  // file.
  if (!temporary.Write(bytes) || !temporary.Close()) TLM_THROW_EXCEPTION(ExceptionWriteFile, kWriteFunction, u"");
  // Both names lie in one directory, hence normally on one file system, which rename requires.
  if (!temporary.Rename(target)) TLM_THROW_EXCEPTION(ExceptionCreateFileForWriting, kWriteFunction, u"");
}

void ThrowJotf(short code, WCHAR const* function, int line) {
  TalmoThrowSite::Throw(
      u"JotfParseException",
      [code](CXString const& m, CXString const& f, int l, CXString const& fn, ExecutionContextStack const* s) {
        return GetJotfParseException(m, f, l, fn, s, code);
      },
      kSourceFile, line, function, [] { return CXString(); });
}

void ThrowJotf(short code, CXString const& message, WCHAR const* function, int line) {
  TalmoThrowSite::Throw(
      u"JotfParseException",
      [code](CXString const& m, CXString const& f, int l, CXString const& fn, ExecutionContextStack const* s) {
        return GetJotfParseException(m, f, l, fn, s, code);
      },
      kSourceFile, line, function, [&message] { return message; });
}

ExecutionContextLifetime Trace(WCHAR const* function, int line) {
  // The entry lasts as long as the returned object, so callers must hold it in a named local; a
  // discarded result ends at once.
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
      ECIE_NOT_SPECIFIED, CXString(kSourceFile), CXString(function), line, false, CXString()));
}

bool IsXmlSafeText(CXString const& text) {
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const char16_t c = text.GetAt(i);
    // The bound check makes a high surrogate at the very end count as unpaired, so it falls
    // through and fails below.
    if (IsHigh(c) && i + 1 < length && IsLow(text.GetAt(i + 1))) {
      ++i;
      continue;
    }
    if (IsHigh(c) || IsLow(c) || !IsXmlChar(c)) return false;
  }
  return true;
}

CXString XmlSafeText(CXString const& text) {
  if (IsXmlSafeText(text)) return text;
  std::u16string kept;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const char16_t c = text.GetAt(i);
    if (IsHigh(c) && i + 1 < length && IsLow(text.GetAt(i + 1))) {
      kept.push_back(c);
      // Advancing here consumes the low half, which would otherwise be dropped as unpaired on the
      // next turn. The units a, 0x01, 0xD83D, b come out as ab.
      kept.push_back(text.GetAt(++i));
      continue;
    }
    if (!IsHigh(c) && !IsLow(c) && IsXmlChar(c)) kept.push_back(c);
  }
  return CXString(kept.data(), static_cast<int>(kept.size()));
}

}  // namespace xml_translator
