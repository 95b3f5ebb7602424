// ImportState: the abstract base of the objects that carry one import from start to finish;
// translators check the concrete class at run time and ignore a state of another class.
#pragma once

class ImportState {
 public:
  virtual ~ImportState();

 protected:
  ImportState() = default;
  ImportState(ImportState const&) = delete;
  ImportState& operator=(ImportState const&) = delete;
};
