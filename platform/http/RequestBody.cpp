// RequestBody: a request's body as the caller writes it, counted against the length it named or
// taken out of the chunk framing the caller wrote, so that libcurl sends it framed its own way.
#include "http/RequestBody.h"

#include <algorithm>

#include "tlmwin/errors.h"
#include "tlmwin/winhttp.h"

namespace tlm::platform::http {
namespace {

// A chunk size has at most this many hexadecimal digits (64 bits).
constexpr int kMaxSizeDigits = 16;
// A chunk extension is skipped, up to this many bytes.
constexpr std::size_t kMaxExtension = 4096;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

DWORD RequestBody::Begin(bool chunked, const void* optional, DWORD optionalLength, DWORD total, std::string& content) {
  broken_ = false;
  given_ = 0;
  if (chunked) {
    if (optional && optionalLength) return ERROR_INVALID_PARAMETER;  // all of it comes through writes
    mode_ = Mode::Chunked;
    state_ = State::Size;
    chunk_ = left_ = 0;
    digits_ = 0;
    extension_ = 0;
    return 0;
  }
  if (!optional) optionalLength = 0;
  if (total < optionalLength) return ERROR_INVALID_PARAMETER;
  mode_ = total == 0 ? Mode::None : Mode::Length;
  total_ = total;
  given_ = optionalLength;
  state_ = given_ == total_ ? State::Done : State::Data;
  content.append(static_cast<const char*>(optional), optionalLength);
  return 0;
}

DWORD RequestBody::Write(const void* data, DWORD length, std::string& content) {
  if (mode_ == Mode::None) return ERROR_WINHTTP_INCORRECT_HANDLE_STATE;
  if (broken_) return ERROR_INVALID_PARAMETER;
  const char* bytes = static_cast<const char*>(data);
  if (mode_ == Mode::Length) {
    if (length > total_ - given_) return ERROR_INVALID_PARAMETER;  // refused whole: the body stays as it was
    given_ += length;
    if (given_ == total_) state_ = State::Done;
    content.append(bytes, length);
    return 0;
  }
  std::size_t before = content.size();
  DWORD error = Unframe(bytes, length, content);
  if (error) {
    content.resize(before);  // nothing of a write that failed goes out
    broken_ = true;
  }
  return error;
}

// One pass over the caller's bytes through the chunk framing: "<hex size>[;extension]CRLF", that
// many bytes, CRLF; the last chunk "0CRLF" and the empty line that ends the body (trailer fields
// are not taken).
DWORD RequestBody::Unframe(const char* data, std::size_t length, std::string& content) {
  for (std::size_t i = 0; i < length;) {
    char c = data[i];
    switch (state_) {
      case State::Size: {
        int value = HexValue(c);
        if (value >= 0) {
          if (++digits_ > kMaxSizeDigits) return ERROR_INVALID_PARAMETER;
          chunk_ = chunk_ * 16 + static_cast<unsigned>(value);
        } else if (digits_ > 0 && (c == ';' || c == ' ' || c == '\t')) {
          state_ = State::Extension;
        } else if (digits_ > 0 && c == '\r') {
          state_ = State::SizeEnd;
        } else {
          return ERROR_INVALID_PARAMETER;
        }
        ++i;
        break;
      }
      case State::Extension:
        if (c == '\n' || ++extension_ > kMaxExtension) return ERROR_INVALID_PARAMETER;
        if (c == '\r') state_ = State::SizeEnd;
        ++i;
        break;
      case State::SizeEnd:
        if (c != '\n') return ERROR_INVALID_PARAMETER;
        left_ = chunk_;
        state_ = chunk_ == 0 ? State::LastCr : State::Data;
        chunk_ = 0;
        digits_ = 0;
        extension_ = 0;
        ++i;
        break;
      case State::Data: {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, length - i));
        content.append(data + i, n);
        left_ -= n;
        i += n;
        if (left_ == 0) state_ = State::DataCr;
        break;
      }
      case State::DataCr:
      case State::LastCr:
        if (c != '\r') return ERROR_INVALID_PARAMETER;
        state_ = state_ == State::DataCr ? State::DataLf : State::LastLf;
        ++i;
        break;
      case State::DataLf:
      case State::LastLf:
        if (c != '\n') return ERROR_INVALID_PARAMETER;
        state_ = state_ == State::DataLf ? State::Size : State::Done;
        ++i;
        break;
      case State::Done: return ERROR_INVALID_PARAMETER;  // bytes after the last chunk
    }
  }
  return 0;
}

}  // namespace tlm::platform::http
