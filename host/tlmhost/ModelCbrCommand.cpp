// tlmhost model cbr: builds a printer's data model as model settings does and writes the
// restrictions document of its CBR settings, or imports a device's restrictions document into it
// as the device interface would and lists the constraint definitions its restrictions make and the
// restriction report a line per group.
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "CbrConstraintServices.h"
#include "CbrList.h"
#include "CbrServices.h"
#include "CbrTranslator.h"
#include "Command.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintMkIIDefinition.h"
#include "DataModelManager.h"
#include "IConstraintsIntegratorMkII.h"
#include "JotfParseException.h"
#include "ModelDocumentFile.h"
#include "NoDataModelObservers.h"
#include "PrinterModel.h"
#include "SettableClock.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"
#include "UserFile.h"
#include "UtcTime.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "model cbr PRINTER [--import FILE [--delta SECONDS] [--app NAME] [--at TIME]]";
// A device's restrictions document is a few hundred restrictions at most.
constexpr std::size_t kMaxDocumentSize = 16u << 20;

struct Request {
  std::string printer;
  std::string import;
  int delta = 0;
  std::optional<std::int64_t> at;
  std::optional<std::u16string> app;
};

/// The program the process answers to as the calling application, for the life of the object.
class ScopedProgramName {
 public:
  explicit ScopedProgramName(std::optional<std::u16string> const& name) : m_set(name.has_value()) {
    if (m_set && !tlm::platform::SetProgramFileName(name->c_str()))
      throw SpoolerUsage{kUsage, "--app takes a program's file name (no folder, no control character)"};
  }
  ScopedProgramName(ScopedProgramName const&) = delete;
  ScopedProgramName& operator=(ScopedProgramName const&) = delete;
  ~ScopedProgramName() {
    if (m_set) tlm::platform::SetProgramFileName(u"");
  }

 private:
  bool m_set;
};

Request Parse(Args const& args) {
  Options options(args, 0, {"--import", "--delta", "--app", "--at"}, kUsage);
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  Request request;
  request.printer = options.positional[0];
  request.import = options.Value("--import");
  if (request.import.empty() && (options.Has("--delta") || options.Has("--app") || options.Has("--at")))
    throw SpoolerUsage{kUsage, "--delta, --app and --at go with --import FILE"};
  if (options.Has("--delta")) {
    std::string const text = options.Value("--delta");
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
      throw SpoolerUsage{kUsage, "--delta takes whole seconds (a 32-bit number)"};
    request.delta = static_cast<int>(value);
  }
  if (options.Has("--app")) {
    std::string const name = options.Value("--app");
    if (name.empty() || HoldsControl(name))
      throw SpoolerUsage{kUsage, "--app takes a program's file name (no folder, no control character)"};
    request.app = tlm::platform::Utf8ToUtf16(name);
  }
  if (options.Has("--at")) {
    std::string const text = options.Value("--at");
    UtcTime instant;
    if (HoldsControl(text) || !instant.SetWithIso8601String(CXString(text.c_str()), true))
      throw SpoolerUsage{kUsage, "--at takes an ISO 8601 instant"};
    request.at = instant.GetAsTime64();
  }
  return request;
}

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

/// The definitions a list makes, kept instead of reaching an engine.
class DefinitionList : public IConstraintsIntegratorMkII {
 public:
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    if (definition.Get()) lines.push_back(ConstraintDefinitionText(*definition.Get()));
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<std::string> lines;
};

using NoObservers = NoDataModelObservers;

// The restrictions document of the model's CBR settings, as raw formatted XML.
int Export(Request const& request, std::ostream& out) {
  PrinterModel model = BuildPrinterModel(request.printer, "");
  CbrServices& services = model.manager->GetCbrServices();
  ByteBuffer bytes;
  services.CreateCbrTranslator(services.GetCbrSettings())
      ->ExportToBuffer(bytes, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  out << std::string(bytes.begin(), bytes.end());
  if (bytes.empty() || bytes.back() != '\n') out << '\n';
  return 0;
}

int Run(Request const& request, std::ostream& out) {
  if (request.import.empty()) return Export(request, out);
  std::vector<BYTE> file;
  try {
    file = ReadRegularFile(CommandLinePath(request.import), kMaxDocumentSize);
  } catch (FileError const& error) {
    throw SpoolerFailure{std::string("cannot read the restrictions document ") + error.what(), 0};
  }
  // The restriction services read the clock when they are made, with the first import.
  std::optional<ScopedSettableClock> clock;
  if (request.at) clock.emplace(*request.at);
  // The import asks the process which program prints: it answers NAME as that program would.
  ScopedProgramName const program(request.app);
  PrinterModel model = BuildPrinterModel(request.printer, "");
  ByteBuffer bytes;
  bytes.assign(file.begin(), file.end());
  model.manager->ImportCBRs(bytes, request.delta);

  // The same definitions once more, listed: the list makes them the same way each time.
  CbrServices& services = model.manager->GetCbrServices();
  DefinitionList definitions;
  SharedPtr<IConstraintMsgGenerator> noGenerator;
  CbrConstraintServices listing(definitions, noGenerator);
  NoObservers observers;
  services.GetCbrList().AddCbrConstraints(listing, observers, false);
  for (std::string const& line : definitions.lines) out << "definition\t" << ShownText(line) << "\n";
  std::vector<std::pair<CXString, CXString>> report;
  services.GetCbrReportForUi(report);
  for (auto const& [feature, text] : report)
    out << "report\t" << ShownText(Text(feature)) << "\t" << ShownText(Text(text)) << "\n";
  return 0;
}

}  // namespace

int RunModelCbr(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model cbr", err, [&]() -> int {
    Request const request = Parse(args);
    try {
      return Run(request, out);
    } catch (JotfParseException const& failure) {
      throw SpoolerFailure{"the restrictions document failed: " + ImportFailureText(failure), 0};
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
    } catch (std::runtime_error const& failure) {
      throw SpoolerFailure{failure.what(), 0};
    }
  });
}

}  // namespace tlm::host
