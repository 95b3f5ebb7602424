// ConstraintEngineMkII: the second-generation constraint engine over its host. Only its
// construction and the operations the data model calls are here yet: it is never in use and
// has no state information.
#pragma once

#include <utility>

#include "ConstraintEngineMkIIHost.h"
#include "SharedPtr.h"

class IStateInfoManager;

class ConstraintEngineMkII {
 public:
  explicit ConstraintEngineMkII(SharedPtr<ConstraintEngineMkIIHost> host) : m_host(std::move(host)) {}
  ConstraintEngineMkII(ConstraintEngineMkII const&) = delete;
  ConstraintEngineMkII& operator=(ConstraintEngineMkII const&) = delete;
  virtual ~ConstraintEngineMkII();

  virtual void Initialize() { m_bInitialized = true; }
  bool IsInitialized() const { return m_bInitialized; }
  /// Whether any constraint of this engine takes part.
  virtual bool IsInUse() const { return false; }
  virtual IStateInfoManager* GetStateInfoManager() { return nullptr; }
  ConstraintEngineMkIIHost& GetHost() { return *m_host.Get(); }

 private:
  SharedPtr<ConstraintEngineMkIIHost> m_host;
  bool m_bInitialized = false;
};
