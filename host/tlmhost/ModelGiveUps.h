// ModelGiveUps: what a data model gave up on during a change or its population: constraints the
// engines refused a further run at their run limit, and notification bundles the data model's
// delivery loop guards dropped. The model commands report them and exit 4.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

class ConstraintEngine;
class DataModelManager;
class IConstraintEngineMkIIHost;

namespace tlm::host {

/// The exit status of a command after which the data model gave up on something.
constexpr int kGaveUp = 4;

class ModelGiveUps {
 public:
  /// Names a constraint: its id or number, and whether it is the first-generation engine's.
  using Namer = std::function<std::string(std::uint32_t constraint, bool firstGeneration)>;

  explicit ModelGiveUps(DataModelManager& model);

  /// Forgets what was given up on so far.
  void Clear();
  /// Reads what was given up on since Clear (or since the model was built).
  void Read(Namer const& name);

  bool Any() const { return !m_limited.empty() || m_droppedBundles != 0; }
  /// Whether constraints reached the run limit.
  bool ConstraintsLimited() const { return !m_limited.empty(); }
  /// The messages, each a line "tlmhost COMMAND: ...".
  void Write(std::ostream& err, std::string const& command) const;

 private:
  DataModelManager& m_model;
  ConstraintEngine* m_firstGeneration;
  IConstraintEngineMkIIHost* m_mkII;
  std::vector<std::string> m_limited;
  std::uint32_t m_droppedBundles = 0;
  std::vector<unsigned int> m_droppedPriorities;
};

}  // namespace tlm::host
