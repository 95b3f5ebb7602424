// The fixed-layout records of a LAN-fax job (fax options, cover sheet, recipient), the recipient
// list the rendering side reads, and the cover sheet's media size from the current settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

class FeatureServices;
class ListOfFeaturesRef;
class MediaHandler;

/// A 32-bit little-endian field at a byte offset.
struct RecordIntField {
  std::size_t offset;
};
/// A UTF-16 text field of `units` code units (terminator included) at a byte offset.
struct RecordTextField {
  std::size_t offset;
  std::size_t units;
};

/// N bytes, zero-filled when made; texts are cut to their field and always end with a NUL, and
/// reads never look beyond a field, so a record from a file with no terminator stays bounded.
template <std::size_t N>
class LanFaxRecord {
 public:
  static constexpr std::size_t kSize = N;

  LanFaxRecord() { m_bytes.fill(0); }
  /// The first N bytes of `bytes` (zero-filled when fewer are given).
  LanFaxRecord(BYTE const* bytes, std::size_t count) {
    m_bytes.fill(0);
    if (bytes) std::memcpy(m_bytes.data(), bytes, count < N ? count : N);
  }

  std::int32_t Get(RecordIntField field) const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m_bytes[field.offset + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  void Set(RecordIntField field, std::int32_t value) {
    auto const v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) m_bytes[field.offset + i] = static_cast<BYTE>(v >> (8 * i));
  }
  BYTE GetByte(std::size_t offset) const { return m_bytes[offset]; }
  void SetByte(std::size_t offset, BYTE value) { m_bytes[offset] = value; }

  /// The text up to its NUL, or the whole field when it has none.
  CXString Get(RecordTextField field) const {
    std::vector<WCHAR> units;
    for (std::size_t i = 0; i < field.units; ++i) {
      std::size_t const at = field.offset + 2 * i;
      auto const unit = static_cast<WCHAR>(m_bytes[at] | (m_bytes[at + 1] << 8));
      if (unit == 0) break;
      units.push_back(unit);
    }
    return units.empty() ? CXString() : CXString(units.data(), static_cast<int>(units.size()));
  }
  /// Writes at most units - 1 code units and a NUL; the rest of the field is zeroed.
  void Set(RecordTextField field, CXString const& text) {
    std::memset(m_bytes.data() + field.offset, 0, field.units * 2);
    std::size_t const length = static_cast<std::size_t>(text.GetLength());
    std::size_t const count = length < field.units - 1 ? length : field.units - 1;
    LPCWSTR const units = text;
    for (std::size_t i = 0; i < count; ++i) {
      m_bytes[field.offset + 2 * i] = static_cast<BYTE>(units[i] & 0xFF);
      m_bytes[field.offset + 2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
    }
  }

  BYTE const* data() const { return m_bytes.data(); }
  BYTE* data() { return m_bytes.data(); }
  std::array<BYTE, N> const& Bytes() const { return m_bytes; }

 private:
  std::array<BYTE, N> m_bytes;
};

/// The fax options of a job (108 bytes); bytes 16 to 107 go to the rendering side.
class FaxOptionsRecord : public LanFaxRecord<108> {
 public:
  static constexpr RecordIntField kCoverSheet{0};       ///< tlmd-lanfax-coversheet; 8211 is on
  static constexpr RecordIntField kRecipientInfo{4};    ///< tlmd-lanfax-recipientinfo
  static constexpr RecordIntField kSenderInfo{8};       ///< tlmd-lanfax-senderinfo
  static constexpr RecordIntField kConfirmation{16};    ///< confirmation-sheet
  static constexpr RecordIntField kOutputQuality{20};   ///< output-quality
  static constexpr RecordIntField kSendSpeed{24};       ///< send-speed
  static constexpr std::size_t kDelayedSend = 28;       ///< 1 when a send time is set
  static constexpr std::size_t kUsePrefix = 29;         ///< tlmd-priv-ui-lanfax-useprefix
  static constexpr std::size_t kUseCreditCard = 30;     ///< tlmd-priv-ui-lanfax-usecreditcard
  static constexpr RecordTextField kPrefix{32, 5};      ///< tlmd-lanfax-prefix
  static constexpr RecordTextField kChargeNumber{42, 17};
  static constexpr RecordTextField kSendTime{76, 15};
  /// The part the rendering side receives.
  static constexpr std::size_t kRenderOffset = 16;
  static constexpr std::size_t kRenderSize = 92;
  /// The value of kCoverSheet that turns the cover sheet on.
  static constexpr std::int32_t kCoverSheetOn = 8211;

  using LanFaxRecord::LanFaxRecord;
  bool CoverSheetOn() const { return Get(kCoverSheet) == kCoverSheetOn; }
};

/// The cover sheet of a job (584 bytes).
class CoverSheetRecord : public LanFaxRecord<584> {
 public:
  static constexpr RecordTextField kName{0, 32};
  static constexpr RecordTextField kFaxNumber{64, 47};
  static constexpr RecordTextField kOrganization{158, 60};
  static constexpr RecordTextField kVoiceNumber{278, 47};
  static constexpr RecordTextField kEmail{372, 60};
  static constexpr RecordTextField kText{492, 32};
  static constexpr RecordTextField kWatermarkText{556, 5};
  static constexpr RecordIntField kWatermarkNumber{568};
  static constexpr RecordIntField kDrawMode{572};       ///< 7170 background, 7171 foreground, 7172 blended
  static constexpr RecordIntField kMediaWidth{576};     ///< tlmd-lanfax-coversheet-media-size-x
  static constexpr RecordIntField kMediaLength{580};    ///< tlmd-lanfax-coversheet-media-size-y
  static constexpr std::int32_t kBlended = 7172;

  using LanFaxRecord::LanFaxRecord;
};

/// One recipient (504 bytes): the unit of the fax data file and of the imported list.
class RecipientRecord : public LanFaxRecord<504> {
 public:
  static constexpr RecordIntField kId{0};
  static constexpr RecordTextField kName{4, 32};
  static constexpr RecordTextField kFaxNumber{68, 47};
  static constexpr RecordTextField kOrganization{162, 60};
  static constexpr RecordTextField kVoiceNumber{282, 47};
  static constexpr RecordTextField kEmail{376, 60};
  static constexpr RecordIntField kMailbox{496};
  /// In the file an index into the type table; in memory the type's value.
  static constexpr RecordIntField kType{500};

  using LanFaxRecord::LanFaxRecord;

  /// The file's index of a recipient type; a value not in the table is a personal entry (1).
  static std::int32_t TypeIndexOf(std::int32_t typeValue);
  /// The type value of a file's index; an index outside 0-4 is a personal entry (20249).
  static std::int32_t TypeValueOf(std::int32_t index);
};

/// The recipient list of a job: a 32-bit count, then the records (count x 504 + 508 bytes).
class ImportedRecipientList {
 public:
  /// The most recipients a list or a fax data file holds.
  static constexpr std::uint32_t kMaxRecipients = 1000;

  void Clear() { m_records.clear(); }
  bool IsEmpty() const { return m_records.empty(); }
  std::size_t Count() const { return m_records.size(); }
  void Add(RecipientRecord const& record) { m_records.push_back(record); }
  std::vector<RecipientRecord> const& Records() const { return m_records; }
  /// The list as one buffer: the count, the records, and one zero record after them.
  ByteBuffer GetBytes() const;

 private:
  std::vector<RecipientRecord> m_records;
};

/// The rendering side's recipient list: a 32-bit count, then per recipient the fax number
/// (47 units) and the mailbox as decimal text (4 units); count x 102 + 108 bytes, zero beyond the
/// entries. A mailbox outside 0-999 (the unspecified 5001 among them) is left empty: a number cut
/// to three digits would name another mailbox.
ByteBuffer BuildRenderRecipientList(std::vector<RecipientRecord> const& recipients);

/// The cover sheet's media size in tenths of a millimetre, rounded.
struct CoverSheetMediaSize {
  std::int32_t width = 0;
  std::int32_t length = 0;
};
/// The size of tlmd-lanfax-coversheet-media-size in the cover-sheet collection: its current
/// value in the current settings, else its default; 0 x 0 when neither names a known size.
CoverSheetMediaSize GetCoverSheetMediaSize(FeatureServices& settings);
/// The same size in `settings` (the default settings, say), its sizes known to `media`.
CoverSheetMediaSize GetCoverSheetMediaSize(ListOfFeaturesRef const& settings, MediaHandler const& media);
