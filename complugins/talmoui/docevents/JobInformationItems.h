// JobInformationItems: the job information an XPS driver's rendering side reads from the client
// job data: the document watermark (37), the fax cover-sheet watermark (38) and the fax job's
// description (39), from the job's settings and the user's watermark files.
#pragma once

#include <utility>
#include <vector>

#include "CXString.h"
#include "LanFaxJobDescription.h"
#include "tlmwin/types.h"

class AttributeBytesIndexedList;
class WatermarkIni;

class JobInformationItems {
 public:
  static constexpr int kWatermarkItem = 37, kCoverSheetWatermarkItem = 38, kFaxJobItem = 39;
  static constexpr LONG kFaxJobType = 7894;
  /// The cover sheet's draw mode when the job does not set one (blended).
  static constexpr LONG kDefaultDrawMode = 7172;

  /// What the job's settings say about its watermarks and its fax.
  struct Settings {
    LONG jobType = 0;                        ///< feature 36
    int watermarkNumber = 0;                 ///< feature 155: the user's watermark, 0 for none
    int coverSheetWatermarkNumber = 0;       ///< feature 365: the fax watermark file's, 0 for none
    LONG coverSheetDrawMode = kDefaultDrawMode;  ///< feature 372
    LanFaxJobDescription::Values fax;        ///< the fax collection's values; notes and names not
  };

  /// The name of a value of the dictionaries (a watermark value's keyword is its number).
  using ValueName = CXString (*)(LONG value);

  /// The settings of the job's attribute list; what it lacks stays at the defaults above.
  static Settings ReadSettings(AttributeBytesIndexedList const& list, ValueName valueName);

  /// The items to store, in order: 37 when the job has a watermark, 38 and 39 for a fax job (38
  /// only with a cover-sheet watermark). `faxWatermarks` may be null when there is no fax feature.
  static std::vector<std::pair<int, CXString>> Build(Settings const& settings, WatermarkIni const& watermarks,
                                                     WatermarkIni const* faxWatermarks);
};
