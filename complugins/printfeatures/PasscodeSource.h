// PasscodeSource: where the passcode store looks up the limits of a passcode feature (its
// lengths and allowed characters): the data model's feature services, or else the workflow
// object with the printer handle.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

class FeatureServices;
class WorkflowBase;

/// A value type: copied into every store made from it. Fill either the feature services or the
/// workflow object and the printer; the references are not owned.
class PasscodeSource {
 public:
  PasscodeSource() = default;
  explicit PasscodeSource(FeatureServices* services) : m_pServices(services) {}
  PasscodeSource(WorkflowBase* workflow, HANDLE printer) : m_pWorkflow(workflow), m_hPrinter(printer) {}

  FeatureServices* GetFeatureServices() const { return m_pServices; }
  WorkflowBase* GetWorkflow() const { return m_pWorkflow; }
  HANDLE GetPrinter() const { return m_hPrinter; }

  /// The least number of characters; `applies` says whether the limit holds at all.
  int GetMinimumLength(LONG feature, bool& applies) const;
  /// The greatest number of characters.
  int GetMaximumLength(LONG feature, bool& applies) const;
  /// The characters a passcode may use.
  CXString GetSupportedCharacters(LONG feature, bool& applies) const;
  /// Whether `text` meets the feature's limits.
  bool IsPasscodeValid(LONG feature, CXString const& text) const;

 private:
  enum class Limit { Minimum, Maximum, Characters };
  /// Asks the data model or the workflow object for one limit; false when it does not apply.
  bool Ask(LONG feature, Limit limit, int& number, CXString& text) const;

  FeatureServices* m_pServices = nullptr;
  WorkflowBase* m_pWorkflow = nullptr;
  HANDLE m_hPrinter = nullptr;
};
