// tlmhost model constraints: builds a printer's data model as model settings does, the device
// facts the constraint rows ask optionally replaced, and lists the device constraint rows the
// device interface handed over (or every row of the row files, or the LAN-fax feature's sets),
// a tab-separated line each.
#include <cstdint>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFailures.h"
#include "AttributeBytesListTranslator.h"
#include "Command.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintRows.h"
#include "DataModelManager.h"
#include "DeviceInterface.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "ForwardingIntegratorInterfaces.h"
#include "IConstraintsIntegratorMkII.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "PrinterModel.h"
#include "ShownText.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPagesServices.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "model constraints PRINTER [--device FACT=VALUE]... [--set SET] [--all-rows | --lanfax] [--queries]";

/// The driver languages a --device pdl= names, and their bits.
struct PdlName {
  char const* name;
  std::uint64_t bits;
};
constexpr PdlName kPdls[] = {{"none", 0},       {"pclxl", 0x40}, {"pcl5", 0x80},
                             {"raster", 0x100}, {"ps", 0x200},   {"xps", 0x400}};
/// The controller families a --device family= may name: none, then Pendra to Sorvik.
constexpr int kFamilies[] = {5001, 8430, 8431, 8432, 8433, 8434};
constexpr std::size_t kMaxFactLength = 128;

struct Request {
  std::string printer;
  DeviceRowFacts facts;
  bool anyFact = false;
  std::string set;
  bool allRows = false;
  bool lanFax = false;
  bool advancedPrinting = false;  // the plug-in's advanced-printing (metafile) flag, for --lanfax
  bool queries = false;
};

bool YesNo(std::string const& value, std::string const& fact) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw SpoolerUsage{kUsage, "--device " + fact + "= takes yes or no"};
}

/// A feature of the dictionary by its unique name; anything else is wrong use.
LONG FeatureByName(std::string const& name, std::string const& fact) {
  if (name.empty() || HoldsControl(name)) throw SpoolerUsage{kUsage, "--device " + fact + "= takes a feature name"};
  try {
    return FeatureId(CXString(tlm::platform::Utf8ToUtf16(name).c_str())).GetFeatureEnum();
  } catch (...) {
    throw SpoolerUsage{kUsage, "--device: no feature is named " + ShownText(name)};
  }
}

/// A feature path "a/b/c", outermost first, each step a feature of the dictionary.
std::vector<LONG> FeaturePathByNames(std::string const& text, std::string const& fact) {
  std::vector<LONG> path;
  std::size_t start = 0;
  for (;;) {
    std::size_t const slash = text.find('/', start);
    path.push_back(
        FeatureByName(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start), fact));
    if (slash == std::string::npos) return path;
    start = slash + 1;
  }
}

/// One --device FACT=VALUE, strictly: known facts, each once (supported and unsupported once per
/// feature), values of the fact's own form.
void ParseFact(std::string const& item, DeviceRowFacts& facts, bool& seenProductData) {
  std::size_t const equals = item.find('=');
  if (equals == std::string::npos) throw SpoolerUsage{kUsage, "--device takes FACT=VALUE"};
  std::string const fact = item.substr(0, equals), value = item.substr(equals + 1);
  if (value.size() > kMaxFactLength || HoldsControl(value))
    throw SpoolerUsage{kUsage, "--device " + ShownText(fact) + "= takes a short value without control characters"};
  auto once = [&](bool given) {
    if (given) throw SpoolerUsage{kUsage, "--device " + fact + "= is given twice"};
  };
  if (fact == "id") {
    once(facts.productUniqueId.has_value());
    if (!std::regex_match(value, std::regex("[A-Za-z0-9]{0,8}")))
      throw SpoolerUsage{kUsage, "--device id= takes a product id of up to eight letters and digits"};
    facts.productUniqueId = CXString(tlm::platform::Utf8ToUtf16(value).c_str());
  } else if (fact == "model") {
    once(facts.modelName.has_value());
    facts.modelName = CXString(tlm::platform::Utf8ToUtf16(value).c_str());
  } else if (fact == "pdl") {
    once(facts.pdlBits.has_value());
    for (PdlName const& pdl : kPdls)
      if (value == pdl.name) facts.pdlBits = pdl.bits;
    if (!facts.pdlBits) throw SpoolerUsage{kUsage, "--device pdl= takes none, pclxl, pcl5, raster, ps or xps"};
  } else if (fact == "colour") {
    once(facts.colour.has_value());
    facts.colour = YesNo(value, fact);
  } else if (fact == "mkii") {
    once(facts.mkII.has_value());
    facts.mkII = YesNo(value, fact);
  } else if (fact == "family") {
    once(facts.family.has_value());
    for (int family : kFamilies)
      if (value == std::to_string(family)) facts.family = family;
    if (!facts.family) throw SpoolerUsage{kUsage, "--device family= takes 5001, 8430, 8431, 8432, 8433 or 8434"};
  } else if (fact == "supported" || fact == "unsupported") {
    std::vector<LONG> const path = FeaturePathByNames(value, fact);
    if (path.size() == 1) {
      once(facts.supported.count(path[0]) != 0);
      facts.supported[path[0]] = fact == "supported";
    } else {
      once(facts.supportedPaths.count(path) != 0);
      facts.supportedPaths[path] = fact == "supported";
    }
  } else if (fact == "required" || fact == "unrequired") {
    LONG const feature = FeatureByName(value, fact);
    once(facts.required.count(feature) != 0);
    facts.required[feature] = fact == "required";
  } else if (fact.rfind("info:", 0) == 0) {
    // A product-information key: upper-case letters, digits and underscores, as the keys are.
    std::string const key = fact.substr(5);
    if (!std::regex_match(key, std::regex("[A-Z0-9_]{1,64}")))
      throw SpoolerUsage{kUsage, "--device info:KEY= takes a key of capitals, digits and underscores"};
    if (value.find(';') != std::string::npos)
      throw SpoolerUsage{kUsage, "--device " + fact + "= takes a text without a semicolon"};
    once(facts.productInfo.count(key) != 0);
    facts.productInfo[key] = CXString(tlm::platform::Utf8ToUtf16(value).c_str());
  } else if (fact == "measurement") {
    once(facts.metric.has_value());
    if (value != "metric" && value != "inch") throw SpoolerUsage{kUsage, "--device measurement= takes metric or inch"};
    facts.metric = value == "metric";
  } else if (fact == "autoconfig") {
    once(facts.autoConfiguration.has_value());
    facts.autoConfiguration = YesNo(value, fact);
  } else if (fact == "vont") {
    // The product information "VONT_SUPPORT", as info:VONT_SUPPORT= gives it.
    once(facts.productInfo.count("VONT_SUPPORT") != 0);
    facts.productInfo["VONT_SUPPORT"] = CXString(tlm::platform::Utf8ToUtf16(value).c_str());
  } else if (fact == "advanced") {
    // Read by Parse: the LAN-fax feature's advanced-printing flag.
    throw SpoolerUsage{kUsage, "--device advanced= is given twice"};
  } else if (fact == "product-data") {
    once(seenProductData);
    seenProductData = true;
    if (value != "none" && value != "no" && value != "yes")
      throw SpoolerUsage{kUsage, "--device product-data= takes yes, no or none"};
    facts.noProductData = value != "yes";
  } else {
    throw SpoolerUsage{kUsage, "--device knows the facts id, model, pdl, colour, mkii, family, supported, "
                               "unsupported, required, unrequired, info:KEY, measurement, autoconfig, vont and "
                               "product-data, not " +
                                   ShownText(fact)};
  }
}

/// Facts a device without product data cannot have: its id, model name, family and product information.
void RefuseFactsWithoutProductData(DeviceRowFacts const& facts) {
  if (facts.noProductData && (facts.productUniqueId || facts.modelName || facts.family || !facts.productInfo.empty()))
    throw SpoolerUsage{kUsage, "--device product-data=none takes no id, model, family or info:KEY"};
}

Request Parse(Args const& args) {
  // The two switches take no value; every other option is read by Options. After "--" every
  // argument is positional.
  Request request;
  bool seenProductData = false;
  Args rest;
  bool ended = false;
  for (std::string const& arg : args) {
    bool const allRows = !ended && arg == "--all-rows", queries = !ended && arg == "--queries",
               lanFax = !ended && arg == "--lanfax";
    if ((allRows && request.allRows) || (queries && request.queries) || (lanFax && request.lanFax))
      throw SpoolerUsage{kUsage, arg + " is given twice"};
    request.allRows |= allRows;
    request.queries |= queries;
    request.lanFax |= lanFax;
    if (!allRows && !queries && !lanFax) rest.push_back(arg);
    ended |= arg == "--";
  }
  Options options(rest, 0, {"--device", "--set"}, kUsage, {"--device"});
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  request.printer = options.positional[0];
  if (request.allRows && request.lanFax) throw SpoolerUsage{kUsage, "--all-rows and --lanfax exclude each other"};
  bool seenAdvanced = false;
  for (auto const& [name, value] : options.options) {
    if (name != "--device") continue;
    request.anyFact = true;
    if (value.rfind("advanced=", 0) == 0 && !seenAdvanced) {
      // The flag the plug-in host hands the LAN-fax feature; only --lanfax asks it.
      if (!request.lanFax) throw SpoolerUsage{kUsage, "--device advanced= goes with --lanfax"};
      seenAdvanced = true;
      request.advancedPrinting = YesNo(value.substr(9), "advanced");
      continue;
    }
    ParseFact(value, request.facts, seenProductData);
  }
  RefuseFactsWithoutProductData(request.facts);
  if (options.Has("--set")) {
    request.set = options.Value("--set");
    bool known = false;
    for (constraintrows::RowSetEntry const& entry : constraintrows::GeneratedRowSets()) known |= request.set == entry.set;
    if (!known) throw SpoolerUsage{kUsage, "--set: no row file has the set " + ShownText(request.set)};
  }
  return request;
}

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

/// The definitions a listing builds, kept instead of reaching an engine.
class DefinitionList : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    if (definition.Get()) definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

/// The built model's integrator interfaces, the definitions going to a list instead of the engine
/// (which was built with the model and takes no more).
using ListingInterfaces = ForwardingIntegratorInterfaces;

/// Whether `set` is a set of the row files (the device interface's hand-written rules name a set
/// of their own, which no row file holds).
bool IsRowFileSet(std::string_view set) {
  for (constraintrows::RowSetEntry const& entry : constraintrows::GeneratedRowSets())
    if (set == entry.set) return true;
  return false;
}

/// A definition's line: "set#label", trigger, target, options; nothing for one that no row of the
/// row files made.
void ListDefinition(ConstraintMkIIDefinition const& definition, std::string const& set, std::ostream& out) {
  std::string const origin = Narrow(definition.GetDebugOriginLocationString());
  std::size_t const mark = origin.find('#');
  if (mark == std::string::npos || !IsRowFileSet(std::string_view(origin).substr(0, mark))) return;
  if (!set.empty() && origin.compare(0, mark, set) != 0) return;
  // The LAN-fax feature's private features are named as the row files name them.
  ConstraintDefinitionFieldTexts const fields = ConstraintDefinitionFields(definition, constraintrows::PrivateFeatureNameOf);
  out << ShownText(origin) << '\t' << ShownText(fields.trigger) << '\t' << ShownText(fields.target) << '\t'
      << ShownText(fields.options) << '\n';
}

int Run(Request const& request, std::ostream& out) {
  std::vector<std::string> queries;
  DeviceRowFacts facts = request.facts;
  facts.queries = &queries;
  PrinterModel model = BuildPrinterModel(request.printer, "", PrinterDevice::Interface,
                                         [&](DeviceInterface& device) { device.SetConstraintRowFacts(facts); });
  if (request.lanFax) {
    // The LAN-fax feature's constraint step after the model's integration, as a fax-capable
    // device's capability notification runs it, into a list.
    DefinitionList list;
    ListingInterfaces interfaces(*model.manager, list);
    LanFaxVerticalFeature lanFax;
    lanFax.Initialize(model.printer->Get(), model.product.get(), request.advancedPrinting);
    lanFax.SetConstraintRowFacts(facts);
    lanFax.IntegrateSourceData(interfaces);
    lanFax.AddLanFaxConstraintSets();
    for (auto const& definition : list.definitions) ListDefinition(*definition.Get(), request.set, out);
  } else if (request.allRows) {
    // Every row of the row files (or of one set), whatever the device: guards set aside, the
    // variables bound as the row files declare them, table rows once per entry of each table.
    DefinitionList list;
    DeviceRowGuards guards(model.product.get(), 0, model.manager.get(),
                           &model.manager->GetCapabilitiesIntegrator(), list, &facts);
    for (constraintrows::RowSetEntry const& entry : constraintrows::GeneratedRowSets())
      if (request.set.empty() || request.set == entry.set)
        constraintrows::AddRows(list, entry.rows, guards, constraintrows::DeclaredBindings(entry),
                                constraintrows::Guards::SetAside);
    for (auto const& definition : list.definitions) ListDefinition(*definition.Get(), request.set, out);
  } else {
    ConstraintEngineMkII* engine = model.manager->GetConstraintEngineMkII();
    if (engine)
      for (auto const& definition : engine->GetDefinitions()) ListDefinition(*definition.Get(), request.set, out);
  }
  if (request.queries)
    for (std::string const& query : queries) {
      std::size_t const tab = query.find('\t');
      out << "query\t" << ShownText(query.substr(0, tab)) << '\t' << ShownText(query.substr(tab + 1)) << '\n';
    }
  return 0;
}

}  // namespace

int RunModelConstraints(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model constraints", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return Run(request, out); });
  });
}

}  // namespace tlm::host
