// XPath 1.0 over the DOM's tree: libxml2's evaluator over a mirror of the tree in libxml2's own
// nodes, built on the first query and kept until the tree changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DomTree.h"

namespace tlm::platform::xml {

/// One prefix the queries may use, as "SelectionNamespaces" declares it.
struct XPathNamespace {
  std::u16string prefix;
  std::u16string uri;
};

/// A tree's mirror in libxml2 (owned by the XML area's module).
struct XPathMirror;

/// The mirror a document keeps, and the generation of the tree it was built from.
struct XPathCache {
  std::shared_ptr<XPathMirror> mirror;
  std::uint64_t generation = 0;
};

/// Every node that `expression` selects from `context` (a node of the tree whose top is `root`),
/// in document order; namespace nodes are left out. With a cache whose generation differs from
/// `generation` (or without a mirror yet) the mirror is rebuilt; without a cache one is built for
/// this query alone. E_FAIL with `error` for an expression that is not XPath, does not select
/// nodes, uses an undeclared prefix or runs past the evaluation limit.
HRESULT SelectNodes(const Node& root, XPathCache* cache, std::uint64_t generation, const Node& context,
                    std::u16string_view expression, const std::vector<XPathNamespace>& namespaces,
                    std::vector<NodePtr>& result, std::u16string& error);

/// SelectNodes in the XML area's module, which the layer's SelectNodes opens.
HRESULT EvaluateXPath(const Node& root, XPathCache* cache, std::uint64_t generation, const Node& context,
                      std::u16string_view expression, const std::vector<XPathNamespace>& namespaces,
                      std::vector<NodePtr>& result, std::u16string& error);

/// Parses "SelectionNamespaces": declarations xmlns:p='URI' (or "URI") separated by white space;
/// a default declaration xmlns='URI' is accepted and unused. False for any other text.
bool ParseSelectionNamespaces(std::u16string_view text, std::vector<XPathNamespace>& namespaces);

}  // namespace tlm::platform::xml
