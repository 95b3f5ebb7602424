// TableFeatures: the base driver's features of the shared feature and value tables (the ones the
// plug-in reads too): options by keyword over the public fields and the private part's words.
#pragma once

#include <cstddef>
#include <optional>

#include "BaseDriverKind.h"
#include "tlmwin/spooler.h"

namespace TableFeatures {

/// The PDL kind bits the tables know this base driver by.
std::uint64_t PdlOf(BaseDriverKind const& kind);
/// Whether the tables give this driver a feature of `keyword`.
bool Knows(BaseDriverKind const& kind, char const* keyword);
/// Whether `option` is one of that feature's options.
bool HasOption(BaseDriverKind const& kind, char const* keyword, char const* option);
/// The selected option of `keyword` in the DEVMODE (its private part at `part`), or nothing when
/// the stored value has no option.
std::optional<char const*> Get(BaseDriverKind const& kind, DEVMODEW const* devmode, BYTE const* part,
                               char const* keyword);
/// Selects `option` (checked with HasOption first).
void Set(BaseDriverKind const& kind, DEVMODEW* devmode, BYTE* part, char const* keyword, char const* option);
/// Every private word of the driver at its default (the first row of its table).
void WriteDefaults(BaseDriverKind const& kind, BYTE* part);
/// Every private word of the driver copied from one private part into another.
void CopyWords(BaseDriverKind const& kind, BYTE const* from, BYTE* to);

}  // namespace TableFeatures
