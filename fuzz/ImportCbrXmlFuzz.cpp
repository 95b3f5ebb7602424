// Fuzz target of the import of a device's restrictions document: the input (its first four bytes
// the device clock's difference) is imported through the restriction services into the
// constraints of a recording integrator; the import may only raise the library's exceptions, and
// what it built must describe itself in a report and in the messages of its constraints.
// Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "../datamodel/cbrs/tests/CbrModel.h"
#include "ByteBuffer.h"
#include "CbrDataSource.h"
#include "CbrServices.h"
#include "NoDataModelObservers.h"
#include "TalmoException.h"
#include "TranslatorFuzzServices.h"

namespace {

using NoObservers = NoDataModelObservers;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  translator_fuzz::Services* services = &translator_fuzz::ServicesForNextInput();
  std::int32_t delta = 0;
  if (size >= sizeof delta) {
    std::memcpy(&delta, data, sizeof delta);
    data += sizeof delta;
    size -= sizeof delta;
  }
  ByteBuffer document;
  document.assign(data, data + size);

  CbrDataSource source;
  recording_integrator::RecordingConstraintsIntegrator constraints;
  NoObservers observers;
  cbr_model::FakeStrings strings;
  CbrServices cbr(source, constraints, services->model.events, services->model.creator, services->model.policies,
                  observers, services->model.upgrades, strings);
  try {
    cbr.ImportCbrXmlData(document, delta);
  } catch (TalmoException const&) {
    // Not a restrictions document: the expected answer to bad input.
  }
  std::vector<std::pair<CXString, CXString>> report;
  cbr.GetCbrReportForUi(report);
  for (auto const& definition : constraints.definitions) {
    SharedPtr<IConstraintMsgRequest> request = definition->GetConstraintOptions().GetConstraintMsgRequest();
    (void)cbr.GenerateMessage({request});
  }
  return 0;
}
