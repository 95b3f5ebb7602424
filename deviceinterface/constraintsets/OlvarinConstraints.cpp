// The constraint set of the Olvarin controller family: its rows are data (tables/olvarin.tsv: the
// controller rows 1-97, the job-ticket row, the tray, bypass and per-model tray groups;
// tables/olvarin-2.tsv: the installed-option, output-destination and finishing groups); the frame
// here keeps the sequence, the chains by driver and product, and the calls of the sub-sets.
#include "OlvarinConstraints.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ConstraintRows.h"
#include "ContextSet.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "SourceDataIntegratorInterfaces.h"
#include "tlmwin/unicode.h"

namespace {

constexpr char kOlvarin[] = "olvarin";
constexpr char kOlvarin2[] = "olvarin2";  // installed options (I), output destination (O), finishing (F)

constexpr auto kBooklet = static_cast<DataModelIds::tagFeatureEnum>(216);    // tlmd-booklet
constexpr auto kPrintJotf = static_cast<DataModelIds::tagFeatureEnum>(286);  // tlmd-print-jotf

// Driver PDL bits.
constexpr std::uint64_t kHpgl2 = 0x80, kPostScript = 0x200;

/// A set's rows by their labels, first to last inclusive, with the set's per-call variables bound.
class OlvarinRows {
 public:
  OlvarinRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& env, char const* set = kOlvarin,
              constraintrows::RowBindings bindings = {})
      : m_set(set), m_rows(constraintrows::RowSet(set)), m_integrator(integrator), m_env(env),
        m_bindings(std::move(bindings)) {}
  void Add(std::string_view first, std::string_view last) {
    std::size_t begin = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      if (first == m_rows[i].label) begin = i;
      if (begin != m_rows.size() && last == m_rows[i].label) {
        constraintrows::AddRows(m_integrator, m_rows.subspan(begin, i - begin + 1), m_env, m_bindings);
        return;
      }
    }
    // A label the row file lacks is a fault of the build, never of the device.
    throw std::logic_error("the constraint rows " + std::string(first) + " to " + std::string(last) + " of " +
                           m_set + " are not built in");
  }
  void Add(int first, int last) { Add(std::to_string(first), std::to_string(last)); }
  void Add(std::string_view row) { Add(row, row); }
  /// A whole group: every label of the letter, in order.
  void AddGroup(char group) {
    std::size_t begin = m_rows.size(), end = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
      if (m_rows[i].label[0] == group) {
        if (begin == m_rows.size()) begin = i;
        end = i + 1;
      }
    if (begin == m_rows.size())
      throw std::logic_error(std::string("the constraint group ") + group + " of " + m_set + " is not built in");
    constraintrows::AddRows(m_integrator, m_rows.subspan(begin, end - begin), m_env, m_bindings);
  }

 private:
  char const* m_set;
  std::span<constraintrows::RowRecord const> m_rows;
  IConstraintsIntegratorMkII& m_integrator;
  constraintrows::GuardEnv& m_env;
  constraintrows::RowBindings m_bindings;
};

bool Is(CXString const& id, char16_t const* product) { return id.Compare(product) == 0; }

/// Rows 51-59: the PostScript bit first, then the HP-GL/2 bit, then the product; one branch at most.
void AddResolutionRows(OlvarinRows& rows, olvarinconstraints::MemberGuards& device) {
  std::uint64_t const bits = device.GetPdlBits();
  CXString const id = device.GetProductUniqueId();
  if ((bits & kPostScript) != 0)
    rows.Add(51, 52);
  else if ((bits & kHpgl2) != 0)
    rows.Add(53, 53);
  else if (Is(id, u"QKBC"))
    rows.Add(54, 55);
  else if (Is(id, u"QKBA"))
    rows.Add(56, 56);
  else if (Is(id, u"QKAX") || Is(id, u"QKBD") || Is(id, u"QKBE") || Is(id, u"QKBG"))
    rows.Add(57, 59);
}

}  // namespace

namespace olvarinconstraints {

CXString MemberGuards::GetModelName() { return m_device.GetModelName(); }
bool MemberGuards::IsColorDevice() { return m_device.IsColorDevice(); }
bool MemberGuards::IsMkIIEngineInUse() { return m_device.IsMkIIEngineInUse(); }
MediaHandler& MemberGuards::GetMediaHandler() { return m_device.GetMediaHandler(); }

std::uint64_t MemberGuards::GetPdlBits() {
  if (!m_pdlBits) m_pdlBits = m_device.GetPdlBits();
  return *m_pdlBits;
}

bool MemberGuards::IsFeatureSupported(DataModelIds::tagFeatureEnum feature) {
  if (!m_support || m_support->first != feature)
    throw std::logic_error("an Olvarin constraint row asks a support question its member did not ask");
  return m_support->second;
}

void AddOlvarinConstraintRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device, OlvarinSetCalls& calls) {
  OlvarinRows rows(integrator, device);
  rows.Add(1, 29);
  bool const booklet = calls.IsSupportedAtJobLevel(kBooklet);
  device.SetSupport(kBooklet, booklet);
  if (booklet) rows.Add(30, 31);
  rows.Add(32, 50);
  AddResolutionRows(rows, device);
  rows.Add(60, 73);
  calls.AddInstallableOpt();
  rows.Add(74, 75);
  calls.AddOutputDestination();
  calls.AddTray();
  calls.AddBypassTrayFeedEdge();
  calls.AddFinishing();
  calls.AddEnvelopeSizeTypeBidirectional();
  rows.Add(76, 77);
  calls.AddNewColorUI();
  rows.Add(78, 97);
  if (calls.IsSupportedAtJobLevel(kPrintJotf)) calls.AddJobTicket();
}

void AddOlvarinTrayRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device, OlvarinTrayCalls& calls) {
  OlvarinRows rows(integrator, device);
  CXString const id = device.GetProductUniqueId();
  // QKBE's row stands alone: the chain below runs for every id.
  if (Is(id, u"QKBE")) rows.Add("T1");
  if (Is(id, u"QKBA"))
    rows.Add("T2", "T3");
  else if (Is(id, u"QKBD"))
    calls.AddQKBD();
  else if (Is(id, u"QKBG"))
    calls.AddQKBG();
  else if (Is(id, u"QKBF"))
    calls.AddQKBF();
  else if (Is(id, u"QKAX"))
    calls.AddQKAX();
  else if (Is(id, u"Z113"))
    calls.AddZ113();
  else if (Is(id, u"QKAZ"))
    rows.Add("T4", "T5");
  else if (Is(id, u"QKAY"))
    calls.AddQKAY();
}

void AddOlvarinBypassRows(IConstraintsIntegratorMkII& integrator, MemberGuards& device) {
  OlvarinRows rows(integrator, device);
  CXString const id = device.GetProductUniqueId();
  if (Is(id, u"QKBA"))
    rows.Add("B1", "B2");
  else if (Is(id, u"QKBC"))
    rows.Add("B3", "B4");
  else if (Is(id, u"QKBD") || Is(id, u"QKAX"))
    rows.Add("B11", "B12");
  else if (Is(id, u"QKBG"))
    rows.Add("B5", "B6");
  else if (Is(id, u"QKBF"))
    rows.Add("B7", "B8");
  else if (Is(id, u"QKAZ"))
    rows.Add("B9");
  else if (Is(id, u"Z113"))
    rows.Add("B10");
}

void AddModelTrayRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device, char group) {
  OlvarinRows(integrator, device).AddGroup(group);
}

void AddJobTicketRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  OlvarinRows(integrator, device).AddGroup('J');
}

void AddInstallableOptRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  OlvarinRows(integrator, device, kOlvarin2).AddGroup('I');
}

void AddOutputDestinationRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  OlvarinRows rows(integrator, device, kOlvarin2);
  CXString const id = device.GetProductUniqueId();
  rows.Add("O1", "O7");
  // A saved job's bin: QKBA's own row, else the row of every product but QKAX and QKBD.
  if (Is(id, u"QKBA"))
    rows.Add("O8");
  else
    rows.Add("O9");
  rows.Add("O10", "O28");
}

void AddFinishingRows(IConstraintsIntegratorMkII& integrator, constraintrows::GuardEnv& device) {
  CXString const id = device.GetProductUniqueId();
  // QKBD and QKAX print their exception pages on the media the job's rows look at, so those rows
  // cover the exception pages' media and sides as well.
  bool const withExceptions = Is(id, u"QKBD") || Is(id, u"QKAX");
  ContextSet media(ContextSet::JobEffectiveMediaCol()), sides(ContextSet::Job());
  if (withExceptions) {
    media = ContextSet::JobEffectiveMediaCol() | ContextSet::AnyExceptionEffectiveMediaCol();
    sides = ContextSet::Job() | ContextSet::AnyException();
  }
  constraintrows::RowBindings bindings;
  bindings.BindContexts("M", media).BindContexts("S", sides);
  OlvarinRows(integrator, device, kOlvarin2, std::move(bindings)).AddGroup('F');
}

}  // namespace olvarinconstraints

namespace {

void LogQuery(DeviceRowFacts const* facts, char const* fact, char const* answer) {
  if (facts && facts->queries) facts->queries->push_back(std::string(fact) + "\t" + answer);
}

}  // namespace

// Reads the integrator, the product id and the media handler, in this order, then runs the
// sequence; the capability questions ask the interfaces afresh for the capabilities integrator.
void DeviceInterface::AddOlvarinConstraints(SourceDataIntegratorInterfaces& integrator) {
  IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
  DeviceRowFacts const* facts = m_pRowFacts.get();
  DeviceRowGuards device(m_pProductData, m_pdlBits, &integrator, m_pCapabilitiesIntegrator, constraints, facts);
  olvarinconstraints::MemberGuards guards(device, device.GetProductUniqueId());
  integrator.GetMediaHandler();
  LogQuery(facts, "media-handler", "taken");

  class Calls : public olvarinconstraints::OlvarinSetCalls {
   public:
    Calls(DeviceInterface& self, SourceDataIntegratorInterfaces& interfaces, IConstraintsIntegratorMkII& constraints)
        : m_self(self), m_interfaces(interfaces), m_constraints(constraints) {}
    bool IsSupportedAtJobLevel(DataModelIds::tagFeatureEnum feature) override {
      ICapabilitiesIntegrator& capabilities = m_interfaces.GetCapabilitiesIntegrator();
      LogQuery(m_self.m_pRowFacts.get(), "capabilities", "fetched");
      return DeviceRowGuards(m_self.m_pProductData, m_self.m_pdlBits, &m_interfaces, &capabilities, m_constraints,
                             m_self.m_pRowFacts.get())
          .IsFeatureSupported(feature);
    }
    void AddInstallableOpt() override { m_self.AddOlvarinConstraintsInstallableOpt(m_constraints); }
    void AddOutputDestination() override { m_self.AddOlvarinConstraintsOutputDestination(m_constraints); }
    void AddTray() override { m_self.AddOlvarinConstraintsTray(m_constraints); }
    void AddBypassTrayFeedEdge() override { m_self.AddOlvarinConstraintsBypassTrayFeedEdge(m_constraints); }
    void AddFinishing() override { m_self.AddOlvarinConstraintsFinishing(m_constraints); }
    void AddEnvelopeSizeTypeBidirectional() override { m_self.AddEnvelopeSizeTypeConstraintsBidirectional(m_constraints); }
    void AddNewColorUI() override { m_self.AddNewColorUIConstraints(m_constraints); }
    void AddJobTicket() override { m_self.AddOlvaJOTFConstraints(m_interfaces); }

   private:
    DeviceInterface& m_self;
    SourceDataIntegratorInterfaces& m_interfaces;
    IConstraintsIntegratorMkII& m_constraints;
  } calls(*this, integrator, constraints);
  olvarinconstraints::AddOlvarinConstraintRows(constraints, guards, calls);
}

// Each of the three sets reads the product id once, on entry; the finishing rows' size conditions
// take the media handler as each is made.
void DeviceInterface::AddOlvarinConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  olvarinconstraints::MemberGuards guards(device, device.GetProductUniqueId());
  olvarinconstraints::AddInstallableOptRows(constraints, guards);
}

void DeviceInterface::AddOlvarinConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  olvarinconstraints::MemberGuards guards(device, device.GetProductUniqueId());
  olvarinconstraints::AddOutputDestinationRows(constraints, guards);
}

void DeviceInterface::AddOlvarinConstraintsFinishing(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  olvarinconstraints::MemberGuards guards(device, device.GetProductUniqueId());
  olvarinconstraints::AddFinishingRows(constraints, guards);
}

// Reads the product id, then takes the media handler its own rows and the models' sets need.
void DeviceInterface::AddOlvarinConstraintsTray(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  olvarinconstraints::MemberGuards guards(device, device.GetProductUniqueId());
  device.GetMediaHandler();
  LogQuery(m_pRowFacts.get(), "media-handler", "taken");
  class Calls : public olvarinconstraints::OlvarinTrayCalls {
   public:
    Calls(DeviceInterface& self, IConstraintsIntegratorMkII& constraints) : m_self(self), m_constraints(constraints) {}
    void AddQKBD() override { m_self.AddQKBDConstraintsTray(m_constraints); }
    void AddZ113() override { m_self.AddZ113ConstraintsTray(m_constraints); }
    void AddQKBG() override { m_self.AddQKBGConstraintsTray(m_constraints); }
    void AddQKBF() override { m_self.AddQKBFConstraintsTray(m_constraints); }
    void AddQKAX() override { m_self.AddQKAXConstraintsTray(m_constraints); }
    void AddQKAY() override { m_self.AddQKAYConstraintsTray(m_constraints); }

   private:
    DeviceInterface& m_self;
    IConstraintsIntegratorMkII& m_constraints;
  } calls(*this, constraints);
  olvarinconstraints::AddOlvarinTrayRows(constraints, guards, calls);
}

void DeviceInterface::AddOlvarinConstraintsBypassTrayFeedEdge(IConstraintsIntegratorMkII& constraints) {
  DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  olvarinconstraints::MemberGuards guards(device, device.GetProductUniqueId());
  olvarinconstraints::AddOlvarinBypassRows(constraints, guards);
}

// Each model's set takes the media handler on entry and adds every row of its group.
namespace {
void AddModelTray(DeviceRowGuards& device, DeviceRowFacts const* facts, IConstraintsIntegratorMkII& constraints,
                  char group) {
  device.GetMediaHandler();
  LogQuery(facts, "media-handler", "taken");
  olvarinconstraints::AddModelTrayRows(constraints, device, group);
}
}  // namespace

#define OLVARIN_MODEL_TRAY(Member, group)                                                                          \
  void DeviceInterface::Member(IConstraintsIntegratorMkII& constraints) {                                         \
    DeviceRowGuards device(m_pProductData, m_pdlBits, m_pIntegratorInterfaces, m_pCapabilitiesIntegrator,         \
                           constraints, m_pRowFacts.get());                                                         \
    AddModelTray(device, m_pRowFacts.get(), constraints, group);                                                   \
  }
OLVARIN_MODEL_TRAY(AddQKBDConstraintsTray, 'D')
OLVARIN_MODEL_TRAY(AddZ113ConstraintsTray, 'Z')
OLVARIN_MODEL_TRAY(AddQKBGConstraintsTray, 'G')
OLVARIN_MODEL_TRAY(AddQKBFConstraintsTray, 'F')
OLVARIN_MODEL_TRAY(AddQKAXConstraintsTray, 'X')
OLVARIN_MODEL_TRAY(AddQKAYConstraintsTray, 'Y')
#undef OLVARIN_MODEL_TRAY

// Asks the interfaces for the integrator again; reads nothing of the device.
void DeviceInterface::AddOlvaJOTFConstraints(SourceDataIntegratorInterfaces& integrator) {
  IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
  DeviceRowGuards device(m_pProductData, m_pdlBits, &integrator, m_pCapabilitiesIntegrator, constraints,
                         m_pRowFacts.get());
  olvarinconstraints::AddJobTicketRows(constraints, device);
}
