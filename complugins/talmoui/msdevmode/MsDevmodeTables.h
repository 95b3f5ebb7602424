// MsDevmodeTables: the base drivers' features and their value tables, generated from the TSV tables
// of complugins/tables/. The plug-in's DEVMODE access and the base-driver host share them.
#pragma once

#include <cstdint>
#include <span>

/// One entry of the feature table.
struct MsDevmodeFeatureEntry {
  char16_t const* name;
  int feature;
  std::uint32_t mask;      // the PDL kind bits of the drivers it applies to; 0: none
  bool exposed;            // the data model shows it
  bool isPublic;           // its value lives in the public DEVMODE
  char const* keyword;     // the base driver's keyword, or null
  int field;               // the public field's number, 0 when none
  int item;                // the option item's resource number, 0 when none
  char const* itemKeyword; // the PCL driver's own feature keyword, or null
};

/// One row of a value table.
struct MsDevmodeValueRow {
  int feature;
  std::uint32_t drivers;  // PDL kind bits the row is for
  int flag;               // -1 every driver; 1 or 0 only with or without the base-driver ability flag
  std::uint32_t value;    // the data model's value enum
  int devmode;            // the public field's value, or the private word's (0/1 for a masked bit)
  int optitem;            // the option item's selection
  char const* option;     // the base driver's option keyword
  int offset;             // the private word's byte offset in the base driver's part, -1 when public
  std::uint32_t mask;     // the word's bits, 0 for the whole word
};

namespace MsDevmodeTables {

std::span<MsDevmodeFeatureEntry const> Features();
std::span<MsDevmodeValueRow const> Values();

/// Whether a row is for a driver of `pdl` kind bits with (or without) the ability `flag`.
inline bool RowApplies(MsDevmodeValueRow const& row, std::uint64_t pdl, bool flag) {
  return (row.drivers & pdl) != 0 && (row.flag < 0 || (row.flag == 1) == flag);
}

/// The private word of `feature` for a driver of `pdl` kind bits: the first row that names one.
inline MsDevmodeValueRow const* PrivateWord(int feature, std::uint64_t pdl) {
  for (MsDevmodeValueRow const& row : Values())
    if (row.feature == feature && (row.drivers & pdl) && row.offset >= 0) return &row;
  return nullptr;
}

}  // namespace MsDevmodeTables
