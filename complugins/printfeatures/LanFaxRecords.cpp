// The LAN-fax job's records: the recipient-type table of the fax data file, the imported list's
// buffer, the rendering side's recipient list and the cover sheet's media size.
#include "LanFaxRecords.h"

#include <cmath>

#include "DataModelIds.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ListOfFeaturesRef.h"
#include "MediaHandler.h"
#include "OptionFeatureRef.h"
#include "PageSize.h"
#include "TalmoException.h"
#include "ValueId.h"

namespace {

/// The recipient types in the order of their index in the fax data file.
constexpr std::int32_t kRecipientTypes[] = {20248, 20249, 20250, 20251, 20252};
constexpr std::int32_t kPersonalEntryIndex = 1;

/// The rendering side's entry: fax number, then the mailbox as three digits and a terminator.
constexpr std::size_t kRenderFaxUnits = 47;
constexpr std::size_t kRenderMailboxUnits = 4;
constexpr std::size_t kRenderEntryBytes = (kRenderFaxUnits + kRenderMailboxUnits) * 2;
constexpr std::int32_t kLargestMailbox = 999;

constexpr LONG kFaxOut = 332, kCoverSheetCol = 363, kCoverSheetMediaSize = 374, kUnspecified = 5001;

void PutInt32(ByteBuffer& bytes, std::size_t offset, std::int32_t value) {
  auto const v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutUnits(ByteBuffer& bytes, std::size_t offset, CXString const& text, std::size_t units) {
  std::size_t const length = static_cast<std::size_t>(text.GetLength());
  std::size_t const count = length < units - 1 ? length : units - 1;
  LPCWSTR const chars = text;
  for (std::size_t i = 0; i < count; ++i) {
    bytes[offset + 2 * i] = static_cast<unsigned char>(chars[i] & 0xFF);
    bytes[offset + 2 * i + 1] = static_cast<unsigned char>(chars[i] >> 8);
  }
}

std::int32_t Rounded(Dimension const& side) {
  return static_cast<std::int32_t>(std::lround(side.GetDoubleValue(Dimension::TenthsOfMMs)));
}

}  // namespace

std::int32_t RecipientRecord::TypeIndexOf(std::int32_t typeValue) {
  for (std::int32_t i = 0; i < 5; ++i)
    if (kRecipientTypes[i] == typeValue) return i;
  return kPersonalEntryIndex;
}

std::int32_t RecipientRecord::TypeValueOf(std::int32_t index) {
  if (index < 0 || index >= 5) return kRecipientTypes[kPersonalEntryIndex];
  return kRecipientTypes[index];
}

ByteBuffer ImportedRecipientList::GetBytes() const {
  ByteBuffer bytes(4 + (m_records.size() + 1) * RecipientRecord::kSize, 0);
  PutInt32(bytes, 0, static_cast<std::int32_t>(m_records.size()));
  for (std::size_t i = 0; i < m_records.size(); ++i)
    std::memcpy(bytes.data() + 4 + i * RecipientRecord::kSize, m_records[i].data(), RecipientRecord::kSize);
  return bytes;
}

ByteBuffer BuildRenderRecipientList(std::vector<RecipientRecord> const& recipients) {
  ByteBuffer bytes(recipients.size() * kRenderEntryBytes + 108, 0);
  PutInt32(bytes, 0, static_cast<std::int32_t>(recipients.size()));
  for (std::size_t i = 0; i < recipients.size(); ++i) {
    std::size_t const entry = 4 + i * kRenderEntryBytes;
    PutUnits(bytes, entry, recipients[i].Get(RecipientRecord::kFaxNumber), kRenderFaxUnits);
    std::int32_t const mailbox = recipients[i].Get(RecipientRecord::kMailbox);
    if (mailbox >= 0 && mailbox <= kLargestMailbox) {
      CXString text;
      text.Format(u"%d", mailbox);
      PutUnits(bytes, entry + kRenderFaxUnits * 2, text, kRenderMailboxUnits);
    }
  }
  return bytes;
}

CoverSheetMediaSize GetCoverSheetMediaSize(FeatureServices& settings) {
  try {
    return GetCoverSheetMediaSize(settings.GetFeatures(), settings.GetMediaHandlerRef());
  } catch (TalmoException const&) {
    return CoverSheetMediaSize();
  }
}

CoverSheetMediaSize GetCoverSheetMediaSize(ListOfFeaturesRef const& settings, MediaHandler const& media) {
  FeatureIdWithContext path;
  for (LONG feature : {kFaxOut, kCoverSheetCol, kCoverSheetMediaSize})
    path.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
  CoverSheetMediaSize size;
  try {
    OptionFeatureRef const option = settings.GetOptionFeature(path);
    ValueId value;
    if (!option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) || value.GetValueEnum() == kUnspecified)
      value = option.GetDefaultValue();
    PageSize const page = media.GetPageSize(value);
    if (!page.IsValid()) return size;
    size.width = Rounded(page.GetWidth());
    size.length = Rounded(page.GetLength());
  } catch (TalmoException const&) {
    return CoverSheetMediaSize();
  }
  return size;
}
