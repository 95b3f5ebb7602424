// Benchmarks of the attribute XML translator over the 2,000-setting workload: the formatted
// export against libxml2 building and saving the same DOM alone, the import against libxml2
// reading the document and walking it, and the PJL comment form against the raw form.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <string>
#include <utility>
#include <vector>

#include "../../datamodel/translators/tests/ModelServices.h"
#include "../../datamodel/translators/tests/XmlTestTranslator.h"
#include "PeerRatio.h"
#include "RangeSettingsWorkload.h"
#include "Settings.h"

namespace {

using namespace DataModelIds;
using namespace range_workload;
using Xml = AttributeTranslatorForXml;

/// One settings tree with its translator.
struct Model : translator_model::ModelServices {
  // Members are built in this order, and each needs the one before: the settings take the context,
  // and the translator takes the settings.
  SettingsContext context{Context(SETTINGS_CURRENT)};
  Settings settings{context};
  xml_test::XmlTestTranslator translator{Filter(FPE_ALL_FEATURES), creator, policies, upgrades, settings};
};

// A null text makes an element without content, ready for children. libxml2 reads entity
// references in the text given here, so it must hold no bare ampersand; the callers pass plain
// words and numbers. Once added, the node belongs to the document and is freed with it.
xmlNodePtr Element(xmlDocPtr doc, xmlNodePtr parent, char const* name, char const* syntax, char const* text) {
  xmlNodePtr node = xmlNewDocNode(doc, nullptr, BAD_CAST name, text ? BAD_CAST text : nullptr);
  xmlNewProp(node, BAD_CAST "syntax", BAD_CAST syntax);
  xmlAddChild(parent, node);
  return node;
}

/// The peer's export: the same elements built with libxml2 and saved indented.
std::string LibXmlExport(std::vector<std::pair<LONG, LONG>> const& ranges) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST "tlm-test", nullptr);
  xmlNewProp(root, BAD_CAST "version", BAD_CAST "1");
  xmlDocSetRootElement(doc, root);
  Element(doc, root, "copies", "integer", "2");
  xmlNewProp(Element(doc, root, "job-name", "name", "report"), BAD_CAST "xml:space", BAD_CAST "preserve");
  xmlNodePtr set = Element(doc, root, "page-ranges", "1setOf", nullptr);
  // A range of 3 to 5 becomes one value element holding a lower-bound of 3 and an upper-bound of
  // 5.
  for (auto const& [low, high] : ranges) {
    xmlNodePtr value = Element(doc, set, "value", "rangeOfInteger", nullptr);
    Element(doc, value, "lower-bound", "integer", std::to_string(low).c_str());
    Element(doc, value, "upper-bound", "integer", std::to_string(high).c_str());
  }
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_FORMAT);
  xmlSaveDoc(save, doc);
  // Closing flushes the save context into the buffer, so the buffer may be read only after this.
  // The text is then copied out before the buffer is freed.
  xmlSaveClose(save);
  std::string out(reinterpret_cast<char const*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  xmlFreeDoc(doc);
  return out;
}

/// Visits every element, attribute and text, as an import reads them.
std::size_t Walk(xmlNodePtr node) {
  // The sum gives the caller a result that depends on everything visited. A copies element with
  // the syntax integer and the text 2 counts 9: 7 for the attribute value, 1 for the element and 1
  // for the text.
  std::size_t seen = 0;
  for (; node; node = node->next) {
    if (node->type == XML_TEXT_NODE && node->content) seen += xmlStrlen(node->content);
    if (node->type != XML_ELEMENT_NODE) continue;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
      // xmlGetProp returns a fresh copy of the value, which has to be freed with xmlFree.
      xmlChar* value = xmlGetProp(node, a->name);
      seen += xmlStrlen(value);
      xmlFree(value);
    }
    // Siblings are handled by the loop and children by recursion, so the stack grows with the
    // depth of the document and not with its number of ranges.
    seen += 1 + Walk(node->children);
  }
  return seen;
}

std::size_t LibXmlReadAndWalk(std::string const& text) {
  // NOBLANKS drops the whitespace nodes that indentation would otherwise leave between elements,
  // and NONET bars network access while parsing.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  std::size_t seen = Walk(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return seen;
}

void BM_AttributeXmlExport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Model model;
  // The tree is filled once before the timing and then exported repeatedly, whereas the libxml2
  // side builds its document from the ranges on every run.
  Populate(model.settings, ranges);
  RunWithPeerRatio(
      state, "ratio_to_libxml2_build_and_save",
      [&] { benchmark::DoNotOptimize(model.translator.Export(Xml::E_RAW_XML_OUTPUT, true)); },
      [&] { benchmark::DoNotOptimize(LibXmlExport(ranges)); });
}
BENCHMARK(BM_AttributeXmlExport2000Settings)->Unit(benchmark::kMillisecond);

void BM_AttributeXmlImport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  std::string document;
  {
    // The source lives in its own block, so its tree is gone before the timing begins and the
    // document text alone remains.
    Model source;
    Populate(source.settings, ranges);
    document = source.translator.Export(Xml::E_RAW_XML_OUTPUT, true);
  }
  RunWithPeerRatio(
      state, "ratio_to_libxml2_read_and_walk",
      [&] {
        // Each run imports into a new, unfilled tree, so no run meets the settings of an earlier
        // one. Building and destroying that model is part of the measured time.
        Model target;
        target.translator.Import(document);
      },
      [&] { benchmark::DoNotOptimize(LibXmlReadAndWalk(document)); });
}
BENCHMARK(BM_AttributeXmlImport2000Settings)->Unit(benchmark::kMillisecond);

// Both sides are this translator on the same tree, so the ratio shows what the comment form costs
// beyond the raw form, not a comparison with libxml2.
void BM_AttributeXmlPjlExport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Model model;
  Populate(model.settings, ranges);
  RunWithPeerRatio(
      state, "ratio_to_raw_form",
      [&] { benchmark::DoNotOptimize(model.translator.Export(Xml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, true)); },
      [&] { benchmark::DoNotOptimize(model.translator.Export(Xml::E_RAW_XML_OUTPUT, true)); });
}
BENCHMARK(BM_AttributeXmlPjlExport2000Settings)->Unit(benchmark::kMillisecond);

}  // namespace
