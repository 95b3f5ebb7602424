// PageSize: a handle on one paper size of the page-size dictionary. For now only the empty
// handle exists; the dictionary and its entries come with the media handlers.
#pragma once

/// Never owns an entry; a default-constructed handle refers to none.
class PageSize {
 public:
  PageSize() = default;
  PageSize(PageSize const&) = default;
  PageSize& operator=(PageSize const&) = default;

  /// Whether the handle refers to a dictionary entry.
  bool IsValid() const { return false; }
};
