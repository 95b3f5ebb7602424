// PclHalftone: the halftone threshold matrix that goes with a monochrome or fax watermark job on
// an HP-GL/2 or PCL XL driver, from the model's settings file, the family tables, the printer's
// test override or the default.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// What the choice depends on, read from the product data, the DEVMODEs and the job settings.
struct PclHalftoneJob {
  CXString productUniqueId;         ///< product id, "QKAC"
  int controllerFamily = 5001;      ///< 8430 .. 8434
  int ratedSpeed = 0;               ///< pages per minute
  std::uint64_t pdlFlags = 0;       ///< 0x80 HP-GL/2, 0x40 PCL XL
  bool monochrome = true;           ///< the DEVMODE's colour
  CXString halftoneName;            ///< "tlmd-ms-uni-halftone"; empty counts as "ms-normal"
  CXString resolutionName;          ///< "tlmd-ms-resolution", "1200 x 1200 x 3"
  bool fax = false;                 ///< "tlmd-job-type" is fax (7894)
  CXString printQualityName;        ///< "print-quality-level"
  int outputQuality = 5001;         ///< "output-quality" in "fax-out-col"
  CXString outputQualityName;
  CXString applicationName;         ///< the printing program's executable name
  CXString settingsFile;            ///< the model's halftone settings file; empty when none
};

/// Where the chosen matrix came from.
enum class PclHalftoneSource { None, FamilyTable, SettingsFile, Override, Default };

/// The chosen matrix: `sizeX` x `sizeY` sizes handed on with the bytes.
struct PclHalftoneChoice {
  ByteBuffer bytes;
  int sizeX = 0;
  int sizeY = 0;
  PclHalftoneSource source = PclHalftoneSource::None;
  CXString cacheKey;  ///< the settings-file cache key; empty without a settings file
};

class PclHalftone {
 public:
  /// The matrix for the job on `printer` (whose printer data may override it for testing; a
  /// null printer has none). Settings-file results are cached per thread by key.
  static PclHalftoneChoice SelectHalftoneForJob(HANDLE printer, PclHalftoneJob const& job);

  /// The matrix that a halftone settings file's text gives for the job; false when the text
  /// does not parse or no set applies. Sizes out of 4..256 give nothing.
  static bool ReadSettingsFile(unsigned char const* text, std::size_t length, PclHalftoneJob const& job,
                               ByteBuffer& bytes, int& sizeX, int& sizeY);

  /// The settings-file cache key of the job.
  static CXString CacheKey(PclHalftoneJob const& job);

  /// The record written when the job uses no custom matrix.
  static constexpr char16_t const* kDefaultRecord = u"Unidrv used a default halftone, not a Talmo custom halftone.";
};

/// The name of a source as `tlmhost printer halftone` prints it.
char const* PclHalftoneSourceName(PclHalftoneSource source);
