// All-or-nothing changes of several spooler steps for tlmhost (adding a printer with its port and
// driver, installing the driver package): what each step adds is written to a journal before the
// step (with what the folders it may add files to held before), and undone when the change fails; a journal that a killed tlmhost left behind is undone
// by the next tlmhost that uses the spooler.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tlm::host {

class ChangeJournal {
 public:
  /// What a step adds, undone in the reverse order of the steps. `Complete` names the last step
  /// of a change that writes a file: once that file holds what the journal says, the change
  /// is whole and nothing is undone but its `Temporaries`, which are never part of it.
  enum class Kind { Printer, Port, Driver, File, Complete, Folder, Temporaries };

  /// Takes the lock of tlmhost's spooler changes (waiting for another tlmhost), undoes a journal
  /// left behind and starts an empty one. Throws a SpoolerFailure when the lock cannot be had or
  /// the journal left behind cannot be undone.
  ChangeJournal();
  /// Undoes every recorded step unless the change was committed (keeping the journal when a step
  /// cannot be undone for want of rights); releases the lock.
  ~ChangeJournal();
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  /// Records, durably, that the next step adds `name` (UTF-8); call before the step.
  void Record(Kind kind, const std::string& name);
  /// Records what `folder` and its subfolders down to `depth` levels below it hold now, so that
  /// undoing removes whatever the change adds there (files it unpacks, temporaries of the layer
  /// below, folders it makes); call before the steps that may add them. Only folders inside the
  /// system root are ever cleaned.
  void RecordFolder(const std::filesystem::path& folder, int depth);
  /// Records that the change may leave temporaries in `folder` whose names begin with `prefix`
  /// (a temporary name a lower layer makes of its own), which undoing removes, and which go
  /// after a kill even when the change was whole by then.
  void RecordTemporaries(const std::filesystem::path& folder, const std::string& prefix);
  /// Records that the change is whole once `file` holds `content`; call before writing it.
  void RecordCompletion(const std::string& file, const std::string& content);
  /// The last recorded step did not happen after all: it is not undone.
  void Drop();
  /// The change is whole: nothing is undone.
  void Commit();

  /// Undoes a journal that a killed tlmhost left behind, if there is one (cheap when none).
  static void RecoverLeftovers();

 private:
  struct Step {
    Kind kind;
    std::string name;
  };
  /// Undoes `steps` in reverse; false when a step could not be undone for want of rights.
  static bool Undo(const std::vector<Step>& steps);
  static std::vector<Step> Read(int fd);

  std::string journalPath_;
  int lock_ = -1;
  int journal_ = -1;
  std::vector<Step> steps_;
  bool committed_ = false;
};

}  // namespace tlm::host
