// ModelGiveUps: the constraints at the engines' run limit and the notification bundles the data
// model dropped, read from the model and written as the model commands' messages.
#include "ModelGiveUps.h"

#include "ConstraintEngine.h"
#include "ConstraintEngineMkII.h"
#include "DataModelManager.h"
#include "FeatureChangeObserverManager.h"
#include "IConstraintEngineMkIIHost.h"
#include "RunLimitReport.h"

namespace tlm::host {

// Both engine pointers may be null: the cast yields null when the integrator is of another type,
// and the model may have no MkII engine. They are looked up once and not owned, so the model must
// outlive this object.
ModelGiveUps::ModelGiveUps(DataModelManager& model)
    : m_model(model),
      m_firstGeneration(dynamic_cast<ConstraintEngine*>(&model.GetConstraintsIntegrator())),
      m_mkII(model.GetConstraintEngineMkII() ? &model.GetConstraintEngineMkII()->GetHost() : nullptr) {}

// Empties the model's own records as well as the copies here; if only the copies went, the next
// Read would bring the old entries back.
void ModelGiveUps::Clear() {
  if (m_firstGeneration) m_firstGeneration->ClearRunLimitReport();
  if (m_mkII) m_mkII->ClearRunLimitReport();
  m_model.GetFeatureChangeObserverManagerRef().ClearDroppedDeliveries();
  m_limited.clear();
  m_droppedBundles = 0;
  m_droppedPriorities.clear();
}

// Replaces the earlier result and leaves the model's records in place, so a second Read does not
// list a constraint twice. The flag handed to `name` tells which engine reported the number.
void ModelGiveUps::Read(Namer const& name) {
  m_limited.clear();
  if (m_mkII)
    for (std::uint32_t constraint : m_mkII->GetRunLimitReport().constraints) m_limited.push_back(name(constraint, false));
  if (m_firstGeneration)
    for (std::uint32_t constraint : m_firstGeneration->GetRunLimitReport().constraints)
      m_limited.push_back(name(constraint, true));
  DroppedDeliveries const& dropped = m_model.GetFeatureChangeObserverManagerRef().GetDroppedDeliveries();
  m_droppedBundles = dropped.bundles;
  m_droppedPriorities.assign(dropped.priorities.begin(), dropped.priorities.end());
}

// Prints what the last Read copied, without asking the model again; with nothing given up it
// writes nothing.
void ModelGiveUps::Write(std::ostream& err, std::string const& command) const {
  if (!m_limited.empty()) {
    std::string list;
    // The separator goes before each entry but the first: two names A and B give "A, B".
    for (std::size_t i = 0; i < m_limited.size(); ++i) list += (i ? ", " : "") + m_limited[i];
    err << "tlmhost " << command << ": the constraints did not settle: " << list << " reached the limit of "
        << RunLimitReport::kMaxRunsPerChange << " runs in one change\n";
  }
  if (m_droppedBundles != 0) {
    std::string priorities;
    for (std::size_t i = 0; i < m_droppedPriorities.size(); ++i)
      priorities += (i ? ", " : "") + std::to_string(m_droppedPriorities[i]);
    err << "tlmhost " << command << ": the data model gave up delivering " << m_droppedBundles
        << (m_droppedBundles == 1 ? " notification" : " notifications") << " to the observers at priority "
        << priorities << ", which it had served again and again in a row\n";
  }
}

}  // namespace tlm::host
