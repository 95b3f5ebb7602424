// WorkflowObject and WorkflowObjectWithReusableDataModel: the plug-in's holders of the workflow
// component. Declared here for their callers; loading the workflow comes with the workflow binding.
#pragma once

#include "tlmwin/types.h"

class WorkflowObject {
 public:
  WorkflowObject() = default;
  virtual ~WorkflowObject() = default;
  WorkflowObject(WorkflowObject const&) = delete;
  WorkflowObject& operator=(WorkflowObject const&) = delete;

  /// Loads the workflow for the printer; not bound yet, so the workflow stays unloaded.
  void LoadWorkflow(HANDLE /*printer*/) {}
  bool IsWorkflowOpen() const { return false; }
  void SetUserPrivileges(bool /*noPermission*/) {}
};

/// The workflow holder whose data model is kept between calls, with its use count.
class WorkflowObjectWithReusableDataModel : public WorkflowObject {
 public:
  /// Holds the object (its use count raised) for the length of a call.
  class Use {
   public:
    explicit Use(WorkflowObjectWithReusableDataModel& object) : object_(object) { ++object_.useCount_; }
    ~Use() { --object_.useCount_; }
    Use(Use const&) = delete;
    Use& operator=(Use const&) = delete;

   private:
    WorkflowObjectWithReusableDataModel& object_;
  };

  int GetUseCount() const { return useCount_; }

 private:
  int useCount_ = 0;
};
