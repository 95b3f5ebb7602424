// BaseDriverKind: what tells the two base drivers apart: the module name the spooler loads, the
// layout of the driver's own private DEVMODE part, and the small table of features and options
// its core helper answers by keyword.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "tlmwin/types.h"

/// One feature of a base driver: its keyword, its options' keywords, and the default's index.
struct BaseDriverFeature {
  char const* keyword;
  std::span<char const* const> options;
  BYTE defaultOption;
};

/// A base driver: PCL ("unidrvui.dll") or PostScript ("ps5ui.dll").
///
/// Its private part follows the public DEVMODE; the plug-in's part follows the private part.
/// Every number little-endian:
///   0  DWORD signature            4  WORD size of the private part     6  WORD version (1)
///   plugInSizeOffset   DWORD size of the plug-in's part
///   optionsOffset      one BYTE a feature: the index of its selected option
///   plugInOffsetField  WORD offset of the plug-in's part within the driver-extra area, where
///                      the plug-in looks for it (PCL: 114, PostScript: 8)
struct BaseDriverKind {
  std::u16string_view moduleName;
  DWORD signature;
  WORD privateSize;
  std::size_t plugInSizeOffset;
  std::size_t optionsOffset;
  std::size_t plugInOffsetField;
  std::span<BaseDriverFeature const> features;

  static constexpr WORD kVersion = 1;
  static constexpr std::size_t kSignatureOffset = 0;
  static constexpr std::size_t kSizeOffset = 4;
  static constexpr std::size_t kVersionOffset = 6;

  /// The feature of `keyword` (compared exactly, as keywords are), or null.
  BaseDriverFeature const* Feature(std::string_view keyword) const;
  /// Its index in the table; only for a feature of this kind.
  std::size_t IndexOf(BaseDriverFeature const* feature) const { return static_cast<std::size_t>(feature - features.data()); }

  static BaseDriverKind const& Pcl();
  static BaseDriverKind const& PostScript();
  /// The kind a module file name stands for ("unidrvui.dll", "ps5ui.dll", without case), or null.
  static BaseDriverKind const* ForModule(std::u16string_view fileName);
};

/// The option `feature` has selected in `part` (a private part of `kind`), its default when the
/// stored index is out of range.
BYTE SelectedOption(BaseDriverKind const& kind, BYTE const* part, std::size_t feature);
