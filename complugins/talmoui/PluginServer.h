// PluginServer: the process-wide counts of the plug-in's COM server (objects, references, locks)
// that decide whether the plug-in may unload, and the provider's reports into them.
#pragma once

#include <atomic>

#include "TalmoPtProvider.h"
#include "tlmwin/types.h"

/// One per loaded plug-in. Every count is changed atomically from any thread.
class PluginServer {
 public:
  static PluginServer& Get();

  std::atomic<LONG> uiReferences{0};        ///< TalmoUI: +1 at construction and AddRef, -1 at Release
  std::atomic<LONG> settingsReferences{0};  ///< the settings-interface objects, kept the same way
  std::atomic<LONG> xpsObjects{0};          ///< XpsPdevAdjustmentInterface objects in existence
  std::atomic<LONG> providerObjects{0};     ///< TalmoPtProvider objects in existence
  std::atomic<LONG> locks{0};               ///< IClassFactory::LockServer

  /// Whether nothing the server handed out lives and no lock is held.
  bool CanUnload() const;
  /// What a provider object reports its birth and death to.
  static TalmoPtProviderServer const* ProviderReports();
};
