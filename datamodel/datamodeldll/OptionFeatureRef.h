// OptionFeatureRef: the reference to one option setting of a data model.
// Only its name is here: the feature services hand it out by value, and nothing can make one
// until its operations join it.
#pragma once

class OptionFeatureRef {
 public:
  OptionFeatureRef() = delete;
};
