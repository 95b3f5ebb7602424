// This layer's own stand-in for the print pipeline around one XPS filter: an ".xps" package read
// from a file into its parts (the job's sequence, its documents and pages with their part print
// tickets), one filter run over it with a property bag, and the package it passed on written out.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/xpsfilter.h"

namespace tlm::platform::xps {

/// Bounds of what a package may hold; a package beyond them is refused whole.
inline constexpr std::size_t kMaxPartBytes = 64u << 20;
inline constexpr std::size_t kMaxPackageBytes = 256u << 20;
inline constexpr std::size_t kMaxParts = 20000;
inline constexpr std::size_t kMaxPartNameBytes = 1024;
/// The job's structure: a part may be named many times, and each naming is one more entry.
inline constexpr std::size_t kMaxDocumentReferences = 10000;
inline constexpr std::size_t kMaxPageReferences = 100000;
/// Documents, pages and the resources pages require, together.
inline constexpr std::size_t kMaxReferences = 250000;

/// One part: its name within the package ("/Documents/1/FixedDocument.fdoc") and its bytes.
struct XpsPart {
  std::u16string name;
  std::string bytes;
};

struct XpsPageReference {
  std::u16string part;
  std::u16string ticket;                  ///< the page's print ticket part; empty without one
  std::vector<std::u16string> resources;  ///< the parts the page requires (fonts, images), in order
};

struct XpsDocumentReference {
  std::u16string part;
  std::u16string ticket;
  std::vector<XpsPageReference> pages;
};

/// A package: every part in archive order, and the job's structure.
struct XpsPackage {
  std::vector<XpsPart> parts;
  std::u16string sequence;
  std::u16string sequenceTicket;
  std::vector<XpsDocumentReference> documents;

  XpsPart const* Find(std::u16string const& name) const;
  XpsPart* Find(std::u16string const& name);
};

/// Reads the package file at `path`: 0, or the error that refused it (ERROR_FILE_NOT_FOUND,
/// ERROR_INVALID_DATA for a damaged archive or structure, ERROR_BAD_PATHNAME for a part name that
/// is absolute, climbs out with "..", or names no part, ERROR_FILE_TOO_LARGE beyond the bounds,
/// ERROR_MOD_NOT_FOUND without the area's object). Nothing is kept of a refused package.
DWORD ReadXpsPackage(std::u16string const& path, XpsPackage& package);
/// The package as the bytes of an ".xps" file.
DWORD WriteXpsPackage(XpsPackage const& package, std::string& bytes);

/// What the pipeline puts into its property bag.
struct XpsPipelineProperties {
  std::u16string printerName;
  std::string perUserPrintTicket;  ///< the user's default ticket, as XML text
  HANDLE userSecurityToken = nullptr;
  ULONG jobId = 1;
};

/// Runs `filter` over the package on the calling thread (initialised, started); `output` receives
/// the package the filter passed on: the input's parts, the parts the filter made (a part made
/// under an input part's name replaces it), and for every sequence, document and page passed on
/// with another print ticket or other resources, its relationships part rewritten to name them.
/// Answers StartOperation's result, or the first failure before it.
HRESULT RunXpsFilter(IPrintPipelineFilter* filter, XpsPackage const& input, XpsPipelineProperties const& properties,
                     XpsPackage& output);

}  // namespace tlm::platform::xps
