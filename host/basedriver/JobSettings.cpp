// Reading a printed job's settings from the DEVMODE its device context keeps for the job.
#include "JobSettings.h"

#include <cstring>
#include <vector>

#include "ByteBuffer.h"
#include "JobDataEscapes.h"
#include "PrivatePart.h"
#include "tlmwin/spooler.h"

namespace {

// The item the device context keeps the job's DEVMODE in.
constexpr std::int32_t kJobDevmodeItem = 1;
// No DEVMODE is larger than its 16-bit sizes allow.
constexpr std::uint32_t kMaxDevmode = 0x20000;
constexpr short kMaxCopies = 999;
constexpr DWORD kMediaStandard = 1, kMediaTransparency = 2, kMediaGlossy = 3;

template <class Field>
Field Read(BYTE const* devmode, std::size_t offset) {
  // Copied rather than cast, since the bytes may not be aligned for the field.
  Field value;
  std::memcpy(&value, devmode + offset, sizeof value);
  return value;
}

}  // namespace

// Settings start at their defaults, and each is replaced only if its dmFields bit is set and its
// value passes the check, so an odd value costs one setting, not the whole DEVMODE.
std::optional<JobSettings> JobSettings::FromDevmode(BaseDriverKind const& kind, BYTE const* devmode, std::size_t size) {
  // The fields before dmFormName must be present before dmSize and dmDriverExtra can be read.
  if (!devmode || size < offsetof(DEVMODEW, dmFormName)) return std::nullopt;
  WORD const dmSize = Read<WORD>(devmode, offsetof(DEVMODEW, dmSize));
  WORD const extra = Read<WORD>(devmode, offsetof(DEVMODEW, dmDriverExtra));
  // The upper bound on dmSize keeps the copy below inside dm. The sum is made in size_t so that
  // two 16-bit sizes cannot wrap: a dmSize of 220 with 100 extra bytes needs at least 320.
  if (dmSize < offsetof(DEVMODEW, dmFormName) || dmSize > sizeof(DEVMODEW) ||
      static_cast<std::size_t>(dmSize) + extra > size)
    return std::nullopt;
  // A public part shorter than today's reads as zeros beyond its end.
  DEVMODEW dm{};
  std::memcpy(&dm, devmode, dmSize);
  JobSettings settings;
  DWORD const fields = dm.dmFields;
  // A count of 0 or 1000 is ignored and leaves one copy.
  if ((fields & DM_COPIES) && dm.dmCopies >= 1 && dm.dmCopies <= kMaxCopies) settings.copies = static_cast<DWORD>(dm.dmCopies);
  if (fields & DM_COLLATE) settings.collate = dm.dmCollate != DMCOLLATE_FALSE;
  // A duplex value that is neither vertical nor horizontal counts as one-sided.
  if (fields & DM_DUPLEX)
    settings.sides = dm.dmDuplex == DMDUP_VERTICAL     ? JobSides::kLongEdge
                     : dm.dmDuplex == DMDUP_HORIZONTAL ? JobSides::kShortEdge
                                                       : JobSides::kOneSided;
  if (fields & DM_ORIENTATION) settings.landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
  if ((fields & DM_PAPERSIZE) && dm.dmPaperSize > 0) settings.paper = dm.dmPaperSize;
  // Width and length count only as a pair; one alone leaves both at 0, and the paper number
  // decides.
  if ((fields & DM_PAPERWIDTH) && (fields & DM_PAPERLENGTH) && dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
    settings.paperWidth = dm.dmPaperWidth;
    settings.paperLength = dm.dmPaperLength;
  }
  if ((fields & DM_DEFAULTSOURCE) && dm.dmDefaultSource > 0) settings.source = dm.dmDefaultSource;
  if ((fields & DM_MEDIATYPE) && dm.dmMediaType <= 0x7FFFFFFF) settings.mediaType = dm.dmMediaType;
  if (fields & DM_COLOR) settings.colour = dm.dmColor == DMCOLOR_COLOR;
  // Searches the original bytes, because dm holds only the public part.
  if (BYTE const* part = FindPrivatePart(kind, reinterpret_cast<DEVMODEW const*>(devmode), size)) {
    BaseDriverFeature const* bin = kind.Feature("OutputBin");
    if (bin) {
      BYTE const option = SelectedOption(kind, part, kind.IndexOf(bin));
      // The default option leaves outputBin empty, which stands for the automatic bin.
      if (option != bin->defaultOption) settings.outputBin = bin->options[option];
    }
  }
  return settings;
}

// Falls back to the defaults both when the context keeps no DEVMODE and when its bytes do not
// parse, so callers get usable settings either way.
JobSettings JobSettings::OfDc(BaseDriverKind const& kind, HDC dc) {
  ByteBuffer bytes;
  if (!EscapeGetJobData(dc, kJobDevmodeItem, bytes, kMaxDevmode)) return JobSettings{};
  std::vector<BYTE> const devmode(bytes.begin(), bytes.end());
  return FromDevmode(kind, devmode.data(), devmode.size()).value_or(JobSettings{});
}

std::string JobSettings::MediaTypeName() const {
  switch (mediaType) {
    case kMediaStandard: return "Plain";
    case kMediaTransparency: return "Transparency";
    case kMediaGlossy: return "Glossy";
    default: return {};
  }
}
