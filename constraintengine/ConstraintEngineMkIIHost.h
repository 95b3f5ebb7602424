// ConstraintEngineMkIIHost: what the second-generation constraint engine reads of the data model,
// and its list of feature records. Only its construction and the records' reset are here yet.
#pragma once

class DataModelFeatureServices;

class ConstraintEngineMkIIHost {
 public:
  explicit ConstraintEngineMkIIHost(DataModelFeatureServices& services) : m_pServices(&services) {}
  ConstraintEngineMkIIHost(ConstraintEngineMkIIHost const&) = delete;
  ConstraintEngineMkIIHost& operator=(ConstraintEngineMkIIHost const&) = delete;
  virtual ~ConstraintEngineMkIIHost();

  /// Every feature record forgets its previous state; there are no records yet.
  virtual void ClearPreviousOfFeatureRecords() {}

 private:
  DataModelFeatureServices* m_pServices;
};
