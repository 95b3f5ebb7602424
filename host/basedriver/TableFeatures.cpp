// TableFeatures: the base driver's side of the shared feature and value tables. The private words
// lie where the table puts them, so the plug-in's reading of the DEVMODE's bytes and this driver's
// core helper always tell the same option.
#include "TableFeatures.h"

#include <cstring>

#include "MsDevmodeTables.h"
#include "PrivatePart.h"

namespace {

// The orientation's keyword as the core helper knows it, beside the drivers' own.
constexpr char kPageOrientation[] = "PageOrientation";

// Returns the first table entry whose mask shares a bit with the driver's and whose keyword
// matches exactly, case included. Feature 3 also answers to PageOrientation. A null keyword gives
// null, so callers need no check of their own.
MsDevmodeFeatureEntry const* EntryOf(BaseDriverKind const& kind, char const* keyword) {
  if (!keyword) return nullptr;
  std::uint64_t const pdl = TableFeatures::PdlOf(kind);
  for (MsDevmodeFeatureEntry const& entry : MsDevmodeTables::Features()) {
    if (!(entry.mask & pdl) || !entry.keyword) continue;
    if (std::strcmp(entry.keyword, keyword) == 0 || (entry.feature == 3 && std::strcmp(keyword, kPageOrientation) == 0))
      return &entry;
  }
  return nullptr;
}

bool RowFor(BaseDriverKind const& kind, MsDevmodeValueRow const& row, int feature) {
  return row.feature == feature && MsDevmodeTables::RowApplies(row, TableFeatures::PdlOf(kind), false);
}

// The public field of the features that carry a keyword.
short* PublicField(DEVMODEW* devmode, int feature, DWORD& bit) {
  // The feature numbers are the table's. The bit is set only when a field is returned, so callers
  // must test the pointer before using it.
  switch (feature) {
    case 3: bit = DM_ORIENTATION; return &devmode->dmOrientation;
    case 8: bit = DM_PRINTQUALITY; return &devmode->dmPrintQuality;
    case 10: bit = DM_DUPLEX; return &devmode->dmDuplex;
    default: return nullptr;
  }
}

int ReadWord(BYTE const* part, MsDevmodeValueRow const& place) {
  WORD const word = ::ReadWord(part + place.offset);
  // A place with a mask is a flag, 1 only when all the mask's bits are set: mask 0x0006 on word
  // 0x0002 reads 0, on 0x0007 it reads 1. Without a mask the whole word is the value.
  return place.mask ? ((word & place.mask) == place.mask ? 1 : 0) : word;
}

void WriteWord(BYTE* part, MsDevmodeValueRow const& place, int value) {
  WORD word = ::ReadWord(part + place.offset);
  // A flag changes its own bits and keeps the rest of the word: 0x0005 with mask 0x0002 and value
  // 1 becomes 0x0007. Without a mask the word is replaced.
  word = place.mask ? static_cast<WORD>(value ? word | place.mask : word & ~place.mask) : static_cast<WORD>(value);
  ::WriteWord(part + place.offset, word);
}

// Whether a private word lies wholly inside the driver's part and clear of its own fields.
bool Fits(BaseDriverKind const& kind, MsDevmodeValueRow const& place) {
  // The sign is tested first because an offset of -1 would wrap to 1 in the unsigned sum and pass.
  // With a private size of 100, offset 98 fits and 99 does not.
  return place.offset >= 0 && static_cast<std::size_t>(place.offset) + 2 <= kind.privateSize;
}

}  // namespace

namespace TableFeatures {

// The kind is told by its address, so callers must pass the object BaseDriverKind hands out; a
// copy of the PostScript kind would get 0xC0. That value has two bits, and a table entry with
// either one matches.
std::uint64_t PdlOf(BaseDriverKind const& kind) { return &kind == &BaseDriverKind::PostScript() ? 0x200 : 0xC0; }

bool Knows(BaseDriverKind const& kind, char const* keyword) { return EntryOf(kind, keyword) != nullptr; }

bool HasOption(BaseDriverKind const& kind, char const* keyword, char const* option) {
  MsDevmodeFeatureEntry const* entry = EntryOf(kind, keyword);
  if (!entry || !option) return false;
  for (MsDevmodeValueRow const& row : MsDevmodeTables::Values())
    if (RowFor(kind, row, entry->feature) && std::strcmp(row.option, option) == 0) return true;
  return false;
}

// Reads the stored number from the public field or the private word, then looks for the row with
// that number. The returned pointer is the table's own string, so the caller must not free it.
std::optional<char const*> Get(BaseDriverKind const& kind, DEVMODEW const* devmode, BYTE const* part,
                               char const* keyword) {
  MsDevmodeFeatureEntry const* entry = EntryOf(kind, keyword);
  if (!entry) return std::nullopt;
  int stored = 0;
  if (entry->isPublic) {
    DWORD bit = 0;
    // The cast only serves PublicField's signature; nothing is written through the pointer here.
    short* field = PublicField(const_cast<DEVMODEW*>(devmode), entry->feature, bit);
    if (!field) return std::nullopt;
    stored = *field;
  } else {
    MsDevmodeValueRow const* place = MsDevmodeTables::PrivateWord(entry->feature, PdlOf(kind));
    if (!place || !Fits(kind, *place)) return std::nullopt;
    stored = ReadWord(part, *place);
  }
  for (MsDevmodeValueRow const& row : MsDevmodeTables::Values())
    if (RowFor(kind, row, entry->feature) && row.devmode == stored) return row.option;
  return std::nullopt;
}

// Stores the number of the first row that matches the option. An unknown keyword or option changes
// nothing and is not reported, and a null option must be ruled out beforehand because strcmp
// cannot take one.
void Set(BaseDriverKind const& kind, DEVMODEW* devmode, BYTE* part, char const* keyword, char const* option) {
  MsDevmodeFeatureEntry const* entry = EntryOf(kind, keyword);
  if (!entry) return;
  for (MsDevmodeValueRow const& row : MsDevmodeTables::Values()) {
    if (!RowFor(kind, row, entry->feature) || std::strcmp(row.option, option) != 0) continue;
    if (entry->isPublic) {
      DWORD bit = 0;
      if (short* field = PublicField(devmode, entry->feature, bit)) {
        *field = static_cast<short>(row.devmode);
        // The bit in dmFields tells readers of the DEVMODE that the field holds a value.
        devmode->dmFields |= bit;
      }
    } else if (MsDevmodeValueRow const* place = MsDevmodeTables::PrivateWord(entry->feature, PdlOf(kind));
               place && Fits(kind, *place)) {
      WriteWord(part, *place, row.devmode);
    }
    return;
  }
}

// Public features are skipped, so their fields must get defaults elsewhere. Flag writes keep the
// other bits of a word, so the part must already hold defined bytes.
void WriteDefaults(BaseDriverKind const& kind, BYTE* part) {
  std::uint64_t const pdl = PdlOf(kind);
  for (MsDevmodeFeatureEntry const& entry : MsDevmodeTables::Features()) {
    if (!(entry.mask & pdl) || entry.isPublic) continue;
    MsDevmodeValueRow const* place = MsDevmodeTables::PrivateWord(entry.feature, pdl);
    if (!place || !Fits(kind, *place)) continue;
    for (MsDevmodeValueRow const& row : MsDevmodeTables::Values())
      if (RowFor(kind, row, entry.feature)) {
        WriteWord(part, *place, row.devmode);
        // Stopping at the first row is what makes it the default; the order of the table's rows
        // therefore matters.
        break;
      }
  }
}

// Both parts must be of the same kind, since one set of offsets serves both.
void CopyWords(BaseDriverKind const& kind, BYTE const* from, BYTE* to) {
  std::uint64_t const pdl = PdlOf(kind);
  for (MsDevmodeFeatureEntry const& entry : MsDevmodeTables::Features()) {
    if (!(entry.mask & pdl) || entry.isPublic) continue;
    MsDevmodeValueRow const* place = MsDevmodeTables::PrivateWord(entry.feature, pdl);
    // Only a flag's own bits travel: with mask 0x10, copying from 0x13 into 0x01 gives 0x11.
    // Values are not checked against the option rows.
    if (place && Fits(kind, *place)) WriteWord(to, *place, ReadWord(from, *place));
  }
}

}  // namespace TableFeatures
