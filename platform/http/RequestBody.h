// RequestBody: what a request sends after its head, as the caller hands it to WinHttpSendRequest
// and WinHttpWriteData: a body of the length the send named, or one the caller frames in chunks
// itself (its own "Transfer-Encoding: chunked"), taken apart here so that libcurl frames it anew.
#pragma once

#include <cstdint>
#include <string>

#include "tlmwin/types.h"

namespace tlm::platform::http {

class RequestBody {
 public:
  enum class Mode { None, Length, Chunked };

  /// Sets the body up for a send: chunked when the request's headers say so (then the length is
  /// ignored and no optional data may come), else `total` bytes, the optional data first. Its
  /// content so far goes into `content`. 0, or ERROR_INVALID_PARAMETER.
  DWORD Begin(bool chunked, const void* optional, DWORD optionalLength, DWORD total, std::string& content);

  /// Takes one write of the caller: its content goes into `content`. 0, or
  /// ERROR_WINHTTP_INCORRECT_HANDLE_STATE when the request has no body to write, or
  /// ERROR_INVALID_PARAMETER for bytes past the named length (the write is refused whole) or for
  /// chunk framing that is not sound (the body is then broken: every later write fails and it
  /// is never whole).
  DWORD Write(const void* data, DWORD length, std::string& content);

  Mode GetMode() const { return mode_; }
  /// Whether the caller has given the whole body (the last chunk, or the named length).
  bool Whole() const { return !broken_ && (mode_ == Mode::None || state_ == State::Done); }
  /// The length libcurl announces: the named one, or -1 for a chunked body.
  long long AnnouncedLength() const { return mode_ == Mode::Length ? static_cast<long long>(total_) : -1; }

 private:
  enum class State { Size, Extension, SizeEnd, Data, DataCr, DataLf, LastCr, LastLf, Done };
  DWORD Unframe(const char* data, std::size_t length, std::string& content);

  Mode mode_ = Mode::None;
  State state_ = State::Done;
  bool broken_ = false;
  std::uint64_t total_ = 0, given_ = 0;
  // The chunk being read: its size, how many digits it had, how many bytes are still to come.
  std::uint64_t chunk_ = 0, left_ = 0;
  int digits_ = 0;
  std::size_t extension_ = 0;
};

}  // namespace tlm::platform::http
