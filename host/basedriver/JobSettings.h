// JobSettings: what a printed job asks of the printer, read from the DEVMODE its device context
// handed to the rendering side: copies and collation, sides, orientation, paper, tray, media
// type, output bin and colour.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "BaseDriverKind.h"
#include "tlmwin/types.h"

/// Two-sided printing, as the DEVMODE names it.
enum class JobSides { kOneSided, kLongEdge, kShortEdge };

struct JobSettings {
  DWORD copies = 1;
  bool collate = true;
  JobSides sides = JobSides::kOneSided;
  bool landscape = false;
  /// The DEVMODE's paper (DMPAPER_*), and the paper's width and length in tenths of a millimetre
  /// when the DEVMODE gives them (0 otherwise).
  short paper = 0;
  long paperWidth = 0, paperLength = 0;
  /// The DEVMODE's tray (DMBIN_*), 0 when it names none.
  short source = 0;
  /// The DEVMODE's media type (DMMEDIA_*), 0 when it names none.
  DWORD mediaType = 0;
  bool colour = false;
  /// The base driver's output bin: the keyword of its option, empty for the automatic one.
  std::string outputBin;

  /// The settings of a DEVMODE of `size` bytes: its public fields where dmFields carries them, the
  /// output bin from the private part of `kind` when it has one; the defaults for what is missing
  /// or out of range. None when the bytes are no DEVMODE.
  static std::optional<JobSettings> FromDevmode(BaseDriverKind const& kind, BYTE const* devmode, std::size_t size);
  /// The settings of the job a printer device context prints: the DEVMODE it keeps as the job's
  /// first item; the defaults when it keeps none.
  static JobSettings OfDc(BaseDriverKind const& kind, HDC dc);
  /// The media type's name as a printer's language takes it ("Plain", "Transparency",
  /// "Glossy"), empty for none or a type of the driver's own.
  std::string MediaTypeName() const;
};
