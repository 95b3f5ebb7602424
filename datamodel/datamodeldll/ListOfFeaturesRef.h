// ListOfFeaturesRef: the reference to one list of features (a collection) of a data model.
// Only its name is here: the feature services hand it out by value, and nothing can make one
// until its operations join it.
#pragma once

class ListOfFeaturesRef {
 public:
  ListOfFeaturesRef() = delete;
};
