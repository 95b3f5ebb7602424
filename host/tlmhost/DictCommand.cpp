// tlmhost dict: the feature, value and capability dictionaries as this build makes them, written
// as TSV in the form of their tables: a header line, then one line per entry in the order the
// dictionary adds them, every column as the table writes it.
#include <algorithm>
#include <ostream>
#include <string>

#include "CapabilityDictionary.h"
#include "CapabilityId.h"
#include "Command.h"
#include "FeatureDictionary.h"
#include "FeatureId.h"
#include "FeatureServices.h"
#include "ValueDictionary.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "dict features|values|capabilities";

// Columns of the table files, after the name of the table a row comes from.
constexpr char kFeatureHeader[] =
    "table\tfeature\tname\tlistName\tsyntax\tmode\tcapabilitySource\trequired\tmutability\tstatus\tjotfCapable\t"
    "codeDriven\tsaveInDevMode\tloadFromDevMode\tsavedSettings\tloadSettings\tsaveDefaults\tloadDefaults\t"
    "driverDefaults\tstockList\tvalidateCapabilities\tkind\tparentType\tmanagedParentType\tdefaultName\tcpssSyntax\t"
    "sameValues\tmemberOf";
constexpr char kValueHeader[] = "table\tvalue\tfeatures\tsyntax\tname";
constexpr char kCapabilityHeader[] = "table\tname\tfeature\ttype\tform\tvalueKind\tsyntax\tscope";

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

// An enumerator's debug text without the blanks that right-align some of them.
std::string Name(CXString const& display) {
  std::string text = Text(display);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string Features(FeatureIdList const& list) {
  std::string text;
  for (unsigned int i = 0; i < list.GetNumberOfFeatures(); ++i)
    text += (i ? "," : "") + std::to_string(list.GetFeature(i).GetFeatureEnum());
  return text;
}

// The list name of a list row and the enclosing collection of a member, read from its levels.
void Levels(NestedAttributeId const& id, std::string& listName, std::string& memberOf) {
  for (NestedAttributeLevel const& level : id.GetLevels()) {
    if (level.m_eKind == NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE) listName = Text(level.m_sName);
    auto const* setting = dynamic_cast<SettingId const*>(level.m_pId.get());
    if (level.m_eKind == NestedAttributeLevel::NESTED_IN_COLLECTION && setting)
      memberOf = std::to_string(setting->GetFeatureEnum());
  }
}

void DumpFeature(char const* table, FeatureDictionaryEntry const& e, std::ostream& out) {
  std::string listName, memberOf;
  Levels(e.GetNestedAttributeId(), listName, memberOf);
  out << table << '\t' << e.GetFeatureEnum() << '\t' << Text(e.GetFeatureLeafName()) << '\t' << listName << '\t'
      << Name(AttributeValue::GetDebugDisplayString(e.GetSyntax())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForMode(e.GetMode())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForCapabilitySource(e.GetCapabilitySourceEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForRequired(e.GetRequiredEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForMutability(e.GetMutabilityEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForStatus(e.GetStatusEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForJotfCapable(e.GetJotfCapableEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForCodeDriven(e.GetCodeDrivenEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForSaveInDevMode(e.GetSaveInDevModeEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForLoadFromDevMode(e.GetLoadFromDevModeEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForSavedSettings(e.GetSavedSettingsSupportEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForLoadSettings(e.GetLoadSettingsSupportEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForSaveDefaultSettings(e.GetSaveDefaultsSupportEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForLoadDefaultSettings(e.GetLoadDefaultsSupportEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForDriverDefaults(e.GetDriverDefaultsSupportEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForStockListParticipate(e.GetStockListParticipateEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForValidateCapabilities(e.GetValidateCapabilitiesEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForKindOfFeature(e.GetKindOfFeatureEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForParentType(e.GetParentFeatureTypeEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForManagedParentType(e.GetManagedParentTypeEnum())) << '\t'
      << Name(FeatureId::GetDebugDisplayStringForDefaultName(e.GetDefaultNameEnum())) << '\t'
      << Name(CpssSyntax::GetDebugDisplayString(e.GetCpssSyntax().GetSyntaxEnum())) << '\t'
      << Features(e.GetFeaturesWithSameValues()) << '\t' << memberOf << '\n';
}

// The dictionaries keep no order of their own: the tables give the order of building, and each
// row's entry is then read back from the built dictionary by its key.
int DumpFeatures(std::ostream& out) {
  FeatureDictionary dictionary;
  FeatureDictionaryTables const& t = FeatureDictionaryTables::Generated();
  struct {
    char const* name;
    FeatureTable const& table;
  } const tables[] = {{"core", t.core},           {"lanFax", t.lanFax},
                      {"media", t.media},         {"finishing", t.finishing},
                      {"cbrAndQnmf", t.cbrAndQnmf}, {"misc", t.misc},
                      {"context", t.context}};
  out << kFeatureHeader << '\n';
  for (auto const& [name, table] : tables)
    for (std::size_t i = 0; i < table.count; ++i)
      DumpFeature(name, dictionary.GetFeatureEntryRef(static_cast<DataModelIds::tagFeatureEnum>(table.rows[i].feature)),
                  out);
  return 0;
}

int DumpValues(std::ostream& out) {
  ValueDictionary dictionary;
  ValueDictionaryTables const& t = ValueDictionaryTables::Generated();
  struct {
    char const* name;
    ValueTable const& table;
  } const tables[] = {{"some", t.some},           {"stock", t.stock},         {"inputTray", t.inputTray},
                      {"moreStatus", t.moreStatus}, {"ms", t.ms},               {"color", t.color},
                      {"finishing", t.finishing},   {"lanFax", t.lanFax},       {"more", t.more},
                      {"more2", t.more2}};
  out << kValueHeader << '\n';
  for (auto const& [name, table] : tables) {
    for (std::size_t i = 0; i < table.count; ++i) {
      ValueDictionaryEntry const& e =
          dictionary.GetValueEntryRef(static_cast<DataModelIds::tagValueEnum>(table.rows[i].value));
      out << name << '\t' << e.GetValueEnum() << '\t' << Features(e.GetAssociatedFeatures()) << '\t'
          << Name(AttributeValue::GetDebugDisplayString(e.GetSyntax())) << '\t' << Text(e.GetValueName()) << '\n';
    }
  }
  return 0;
}

int DumpCapabilities(std::ostream& out) {
  CapabilityDictionary dictionary;
  CapabilityDictionaryTables const& t = CapabilityDictionaryTables::Generated();
  struct {
    char const* name;
    CapabilityTable const& table;
  } const tables[] = {{"first", t.first},           {"additional1", t.additional1}, {"additional2", t.additional2},
                      {"additional3", t.additional3}, {"additional4", t.additional4}, {"additional5", t.additional5},
                      {"additional6", t.additional6}};
  out << kCapabilityHeader << '\n';
  for (auto const& [name, table] : tables) {
    for (std::size_t i = 0; i < table.count; ++i) {
      CapabilityTableRow const& row = table.rows[i];
      CapabilityDictionaryEntry const& e =
          dictionary.GetCapabilityEntryRef(static_cast<DataModelIds::tagFeatureEnum>(row.feature), row.type);
      // A list row describes the item of a list-valued capability: it has the capability as a level.
      bool list = !e.GetNestedAttributeId().GetLevels().empty();
      out << name << '\t' << Text(e.GetUniqueName()) << '\t' << e.GetFeatureEnum() << '\t'
          << Name(CapabilityId::GetCapTypeDebugDisplayString(e.GetCapabilityTypeEnum())) << '\t'
          << (list ? "list" : "plain") << '\t' << Name(AttributeValue::GetDebugDisplayString(e.GetSyntax())) << '\t'
          << Name(CpssSyntax::GetDebugDisplayString(e.GetCpssSyntax().GetSyntaxEnum())) << '\t'
          << Name(FeatureServices::GetDebugDisplayStringForSpecScopeEnum(e.GetSpecScopeEnum())) << '\n';
    }
  }
  return 0;
}

}  // namespace

int RunDict(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "features") return DumpFeatures(out);
  if (args.size() == 1 && args[0] == "values") return DumpValues(out);
  if (args.size() == 1 && args[0] == "capabilities") return DumpCapabilities(out);
  err << "usage: tlmhost " << kUsage << "\n";
  return 2;
}

}  // namespace tlm::host
