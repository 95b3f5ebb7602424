// DebugMessageCategoryHelper: the names of the debug-message categories and their bits, in two
// process-wide maps filled once on first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "CXString.h"
#include "DebugMessageCategories.h"
#include "tlmwin/types.h"

/// Translates between category names and masks. Names are case-sensitive; "all" is the mask of
/// every bit.
class DebugMessageCategoryHelper {
 public:
  DebugMessageCategoryHelper() = default;
  ~DebugMessageCategoryHelper() = default;

  /// The name of a mask: only the single-bit masks of named categories and the all-bits mask have
  /// one; any other mask answers the empty text.
  static CXString const& GetCategoryString(std::uint64_t mask);
  /// The mask of a name (exact, without trimming), or 0 for a name that is not a category.
  static std::uint64_t GetCategoryFromString(CXString const& name);
  /// Appends "[", " <name>" for every named category of the set in the names' code-unit order
  /// ("all" never), then " ] " to the zero-terminated `buffer` of `capacity` characters; what does
  /// not fit is cut.
  static void AddCategoryStringsToBuffer(DebugMessageCategories const& categories, WCHAR* buffer,
                                         std::uint64_t capacity);

 private:
  static void EnsureMappingsAreInitialized();
  static void EnsureMappingsAreInitializedFast();
  static void InitializeCategoryMappings();

  static std::map<CXString, std::uint64_t> m_smapCategoryNamesToBitMask;
  static std::map<std::uint64_t, CXString const*> m_smapCategoryBitMaskToNamesPtr;
  static std::atomic<bool> m_sfMapsInitialized;
  static CXString const m_scsEmptyString;
};
