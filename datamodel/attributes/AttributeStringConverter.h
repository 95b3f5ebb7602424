// AttributeStringConverter: turns the attribute strings that applications hand the settings
// interface ("media-col/0/media-size") into feature paths, and recognises its helper attributes.
#pragma once

#include "CXString.h"

class FeatureIdWithContext;

/// No state; make one where it is needed.
class AttributeStringConverter {
 public:
  /// True for "<name>.helper": a "." that is not the first character, followed by exactly
  /// "helper" after the last ".".
  bool IsHelperAttribute(CXString text) const;
  /// Fills `path` with one feature per name segment and one list item per index segment.
  /// False, with `path` empty, for an empty segment, an unknown name, or an index that is not
  /// all digits or does not fit an item index.
  bool CreateFeatureIdWithContextFromAttributeString(CXString const& text, FeatureIdWithContext& path) const;
  /// No aliases are defined: the text is answered as given.
  CXString ExpandAliases(CXString text) const;
};
