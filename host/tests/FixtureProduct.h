// A fixture product: a sample product's data copied into a test's root, changed by the test, and
// packed by the built tlmpack into a driver package that `tlmhost install --from` takes.
#pragma once

#include <filesystem>
#include <string>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TlmhostRun.h"

namespace tlm::testing {

/// The product data folder `product` (e.g. "QKBN") with the shared folders beside it, copied into
/// `root`'s "product source" folder, which is returned; the test changes its files there.
inline std::filesystem::path CopySampleProduct(std::filesystem::path const& root, char const* product) {
  namespace fs = std::filesystem;
  fs::path const products = fs::path(TLM_SOURCE_DIR) / "data/products";
  fs::path const source = root / "product source";
  fs::create_directories(source);
  for (char const* folder : {"dtd", "jar", "pdl", product})
    fs::copy(products / folder, source / folder, fs::copy_options::recursive);
  return source;
}

/// The driver package tlmpack makes of `source` in `root`'s "package" folder; empty when it fails.
inline std::filesystem::path PackProduct(std::filesystem::path const& root, std::filesystem::path const& source) {
  namespace fs = std::filesystem;
  fs::path const pack = fs::path(TlmhostProgram()).parent_path() / "tlmpack";
  fs::path const package = root / "package";
  if (!RunTool({pack.string(), source.string(), (root / "staging").string(), package.string()})) return {};
  return package;
}

}  // namespace tlm::testing
