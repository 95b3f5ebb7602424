// Layout of the spooler's answers in the caller's buffer.
#include "spooler/InfoPacker.h"

#include <chrono>
#include <cstring>

#include "tlmwin/spooler.h"

namespace tlm::platform::spooler {
namespace {

constexpr std::size_t Round8(std::size_t n) { return (n + 7) & ~static_cast<std::size_t>(7); }

// A size query stands for the present only briefly: a fill that comes later reads afresh.
constexpr std::chrono::seconds kListingLifetime{2};

struct RememberedListing {
  MeasuredListing listing;
  std::chrono::steady_clock::time_point at;
};
thread_local std::optional<RememberedListing> t_listing;

}  // namespace

InfoPacker::InfoPacker(BYTE* buffer, DWORD size) : buffer_(buffer), end_(size & ~7u) {}

void* InfoPacker::Fixed(std::size_t size) {
  std::size_t at = fixed_;
  fixed_ += Round8(size);
  if (!buffer_) return nullptr;
  std::memset(buffer_ + at, 0, size);
  return buffer_ + at;
}

BYTE* InfoPacker::Variable(std::size_t size) {
  variable_ += Round8(size);
  if (!buffer_) return nullptr;
  return buffer_ + end_ - variable_;
}

LPWSTR InfoPacker::String(std::u16string_view text, bool nullWhenEmpty) {
  if (nullWhenEmpty && text.empty()) return nullptr;
  BYTE* at = Variable((text.size() + 1) * 2);
  if (!at) return nullptr;
  if (!text.empty()) std::memcpy(at, text.data(), text.size() * 2);
  std::memset(at + text.size() * 2, 0, 2);
  return reinterpret_cast<LPWSTR>(at);
}

LPWSTR InfoPacker::MultiString(const std::vector<std::u16string>& texts) {
  std::u16string image;
  for (const auto& text : texts) {
    image += text;
    image.push_back(u'\0');
  }
  if (texts.empty()) image.push_back(u'\0');
  BYTE* at = Variable((image.size() + 1) * 2);
  if (!at) return nullptr;
  std::memcpy(at, image.data(), image.size() * 2);
  std::memset(at + image.size() * 2, 0, 2);
  return reinterpret_cast<LPWSTR>(at);
}

BYTE* InfoPacker::Bytes(const void* data, std::size_t size) {
  if (size == 0) return nullptr;
  BYTE* at = Variable(size);
  if (!at) return nullptr;
  std::memcpy(at, data, size);
  return at;
}

DWORD InfoPacker::Needed() const { return static_cast<DWORD>(fixed_ + variable_); }

bool CheckAnswerBuffer(LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (!needed) {
    SetLastError(RPC_X_NULL_REF_POINTER);
    return false;
  }
  if (!buffer && size > 0) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return false;
  }
  return true;
}

bool StartCount(LPDWORD returned) {
  if (!returned) {
    SetLastError(RPC_X_NULL_REF_POINTER);
    return false;
  }
  *returned = 0;
  return true;
}

void SetError(DWORD error) { SetLastError(error); }

std::u16string ListingId(std::u16string_view kind, std::u16string_view object, std::initializer_list<DWORD> numbers) {
  std::u16string id(kind);
  id += u'|';
  id += object;
  for (DWORD n : numbers) {
    id += u'|';
    for (char c : std::to_string(n)) id += static_cast<char16_t>(c);
  }
  return id;
}

void RememberListing(MeasuredListing listing) {
  t_listing = RememberedListing{std::move(listing), std::chrono::steady_clock::now()};
}

std::optional<MeasuredListing> TakeListing(const std::u16string& id) {
  std::optional<RememberedListing> taken = std::move(t_listing);
  t_listing.reset();
  if (!taken || taken->listing.id != id || std::chrono::steady_clock::now() - taken->at > kListingLifetime)
    return std::nullopt;
  return std::move(taken->listing);
}

}  // namespace tlm::platform::spooler
