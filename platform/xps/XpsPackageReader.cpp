// The package reader and writer of libtlmplatform_xps.so: the archive read with libzip within the
// package bounds, every part name checked, and the job's structure (start part, sequence,
// documents, pages, part print tickets) read from its relationships and markup with libxml2.
#include <zip.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xps/XpsEntries.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::xps::XpsDocumentReference;
using tlm::platform::xps::XpsEntries;
using tlm::platform::xps::XpsPackage;
using tlm::platform::xps::XpsPageReference;
using tlm::platform::xps::XpsPart;
namespace limits = tlm::platform::xps;

// Relationship types are compared as exact strings, case included. A package whose root
// relationships use another type for the start part gives no match, and Read refuses it because it
// needs exactly one.
constexpr char kStartPartType[] = "http://schemas.microsoft.com/xps/2005/06/fixedrepresentation";
// TicketOf looks this type up when a package is read, and Relink removes and adds the same type,
// so a ticket written by Relink is found again by the reader.
constexpr char kPrintTicketType[] = "http://schemas.microsoft.com/xps/2005/06/printticket";
constexpr char kRequiredResourceType[] = "http://schemas.microsoft.com/xps/2005/06/required-resource";
// Used just for a relationships part built from nothing. In markup that is read, elements are
// matched by local name, whatever their namespace.
constexpr char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";

/// A refusal carrying its error code.
struct Refused {
  // Thrown by the reading helpers and turned into a return value in Read. Relink and Declare do
  // not catch it, so they must not reach a helper that throws it.
  DWORD code;
};

// Closes without writing anything back, which fits an archive that is opened for reading. Write
// does not use this closer, because there zip_close has to produce the output.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The package name of an archive entry ("Documents/1/x.fpage" → "/Documents/1/x.fpage"): no
// absolute name, no empty, "." or ".." segment, no backslash, control character or NUL.
std::string PartNameOfEntry(const char* entry) {
  // Segments are refused here, not normalized: "a/../b" fails although it would resolve to "b",
  // and so does "a//b" with its empty segment. A name ending in "/" would fail too, so ReadArchive
  // skips folder entries before it calls this.
  const std::string name(entry);
  if (name.empty() || name.size() > limits::kMaxPartNameBytes || name.front() == '/') throw Refused{ERROR_BAD_PATHNAME};
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string segment = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (segment.empty() || segment == "." || segment == "..") throw Refused{ERROR_BAD_PATHNAME};
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The loop variable is unsigned so that UTF-8 bytes from 0x80 up pass. As signed characters they
  // would be negative and count as control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\') throw Refused{ERROR_BAD_PATHNAME};
  return "/" + name;
}

// A reference of part `base` resolved to a part name of the package; ".." may not climb out.
std::string Resolve(std::string const& base, std::string target) {
  // A fragment or query is not part of a part name: "1.fpage#top" becomes "1.fpage". A target that
  // is nothing but a fragment ends up empty and is refused.
  const std::size_t cut = target.find_first_of("#?");
  if (cut != std::string::npos) target.resize(cut);
  if (target.empty() || target.size() > limits::kMaxPartNameBytes) throw Refused{ERROR_BAD_PATHNAME};
  // A relative target starts from the folder of `base`, its last slash kept. With base
  // "/Documents/1/a.fdoc" the target "../../Resources/f.ttf" joins to
  // "/Documents/1/../../Resources/f.ttf"; the two ".." remove "1" and "Documents", leaving
  // "/Resources/f.ttf". A third ".." would find no segment left and be refused.
  std::string joined = target.front() == '/' ? target : base.substr(0, base.rfind('/') + 1) + target;
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) throw Refused{ERROR_BAD_PATHNAME};
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  // Rebuilding from the kept segments gives one spelling per path: a leading slash, no empty or
  // "." segments and no trailing slash, the same form PartNameOfEntry gives to entries. A target
  // that resolves to the root itself names no part.
  std::string resolved;
  for (auto const& segment : segments) resolved += "/" + segment;
  if (resolved.empty()) throw Refused{ERROR_BAD_PATHNAME};
  return resolved;
}

// Parts by their name compared without case, as the package format compares them.
std::string Key(std::string name) {
  // Folds ASCII letters alone, independent of the locale; other bytes, UTF-8 sequences among them,
  // are compared as they are. The result is for lookup and comparison, while the names handed out
  // keep the spelling of the archive.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return name;
}

// Stops a parse at a document type declaration: a package's markup may not declare one, so no
// entity is ever declared, expanded or substituted in its parts.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  // Clearing wellFormed is what makes ParsePart return null. Stopping the parser ends the work
  // early, before the declarations inside the document type are read.
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  ctxt->wellFormed = 0;
  xmlStopParser(ctxt);
}

struct ParserContextFree {
  void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// A part's markup as a tree, without network or entities; null for markup that does not parse
// or declares a document type.
std::unique_ptr<xmlDoc, XmlDocFree> ParsePart(std::string const& xml) {
  std::unique_ptr<xmlDoc, XmlDocFree> doc;
  // libxml2 takes the length as an int, so a larger size must be turned away before the cast
  // below.
  if (xml.size() > static_cast<std::size_t>(INT32_MAX)) throw Refused{ERROR_FILE_TOO_LARGE};
  std::unique_ptr<xmlParserCtxt, ParserContextFree> ctxt(xmlNewParserCtxt());
  if (!ctxt) throw std::bad_alloc();
  // The handler has to be in place between creating the context and reading, since the callback
  // fires during the parse. The parser passes its own context as the callback's first argument,
  // which the cast in RefuseDocumentType relies on.
  ctxt->sax->internalSubset = &RefuseDocumentType;
  doc.reset(xmlCtxtReadMemory(ctxt.get(), xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!ctxt->wellFormed) doc.reset();
  return doc;
}

// Answers lookups over the names and bytes that ReadArchive collected. It holds references to both
// vectors, so they must outlive it and keep their order and size while it is in use. Read moves
// the bytes out once its last lookup is done.
class PackageReader {
 public:
  PackageReader(std::vector<std::string>& names, std::vector<std::string>& bytes) : names_(names), bytes_(bytes) {
    // ReadArchive has already refused names that differ only in case, so no entry overwrites
    // another here and each key leads to one position in both vectors.
    for (std::size_t i = 0; i < names_.size(); ++i) index_[Key(names_[i])] = i;
  }

  // The part of that name; a reference to a part the package lacks is refused.
  std::string const& Bytes(std::string const& name) const {
    auto found = index_.find(Key(name));
    if (found == index_.end()) throw Refused{ERROR_BAD_PATHNAME};
    return bytes_[found->second];
  }
  // Turns a reference into the spelling stored in the archive. If markup says "/documents/1.FPAGE"
  // and the entry is "/Documents/1.fpage", the latter is returned, so names in the job's structure
  // match the names in the parts list exactly.
  std::string const& NameOf(std::string const& name) const {
    auto found = index_.find(Key(name));
    if (found == index_.end()) throw Refused{ERROR_BAD_PATHNAME};
    return names_[found->second];
  }
  bool Has(std::string const& name) const { return index_.count(Key(name)) != 0; }

  // The targets of the relationships of `part` of `type`, resolved.
  std::vector<std::string> Related(std::string const& part, const char* type) const {
    // The relationships part lies in a "_rels" folder beside the part: "/Documents/1/a.fdoc" gives
    // "/Documents/1/_rels/a.fdoc.rels". For the package itself Read passes "/", where the text
    // after the slash is empty, giving "/_rels/.rels".
    const std::size_t slash = part.rfind('/');
    const std::string rels = part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
    std::vector<std::string> targets;
    // Having no relationships part is normal and yields an empty list. This differs from a
    // relationship whose target is missing, which NameOf refuses below.
    if (!Has(rels)) return targets;
    ForEachElement(Bytes(rels), "Relationship", [&](xmlNode* element) {
      const auto relationType = Attribute(element, "Type");
      const auto target = Attribute(element, "Target");
      const auto mode = Attribute(element, "TargetMode");
      // An element without a Type counts as another type, because an empty optional is unequal to
      // any string. External targets are skipped before Resolve, since they need not name a part
      // of the package.
      if (relationType != type || !target || (mode && *mode == "External")) return;
      if (targets.size() >= limits::kMaxReferences) throw Refused{ERROR_FILE_TOO_LARGE};
      targets.push_back(NameOf(Resolve(part, *target)));
    });
    return targets;
  }

  // The Source of every `element` of a markup part, resolved; more than the job's structure
  // may hold is refused.
  std::vector<std::string> Sources(std::string const& part, const char* element) const {
    std::vector<std::string> sources;
    ForEachElement(Bytes(part), element, [&](xmlNode* node) {
      // Checked before the entry is kept, so a single part cannot grow the list past the bound.
      // The limits over the whole job are kept separately by ReferenceCount in Read.
      if (sources.size() >= limits::kMaxPageReferences) throw Refused{ERROR_FILE_TOO_LARGE};
      const auto source = Attribute(node, "Source");
      // Unlike a relationship without a target, which is skipped, a reference without a Source
      // fails the read: dropping it would silently lose a document or page from the job.
      if (!source) throw Refused{ERROR_INVALID_DATA};
      const std::string name = Resolve(part, *source);
      Bytes(name);
      sources.push_back(NameOf(name));
    });
    return sources;
  }

  // Related and Sources read once per part, however often the job names it.
  std::vector<std::string> const& CachedRelated(std::string const& part, const char* type) {
    // The newline separates type and name so that two different pairs cannot form the same key;
    // part names from the archive contain no control characters. A read that throws stores
    // nothing. References returned from the map stay valid as more entries are added, which lets
    // Read hold one list while it looks up others.
    const std::string key = std::string(type) + '\n' + Key(part);
    auto found = related_.find(key);
    if (found == related_.end()) found = related_.emplace(key, Related(part, type)).first;
    return found->second;
  }
  std::vector<std::string> const& CachedSources(std::string const& part, const char* element) {
    const std::string key = std::string(element) + '\n' + Key(part);
    auto found = sources_.find(key);
    if (found == sources_.end()) found = sources_.emplace(key, Sources(part, element)).first;
    return found->second;
  }

  // With several print-ticket relationships the first one in the part is used. An empty string
  // means the part has no ticket, so callers need no separate check for presence.
  std::string TicketOf(std::string const& part) {
    const auto& tickets = CachedRelated(part, kPrintTicketType);
    return tickets.empty() ? std::string() : tickets.front();
  }

 private:
  // Absent and empty attributes stay distinct here: absent gives nullopt, while Source="" gives an
  // empty string that Resolve then refuses. The value is copied because libxml2 allocates it and
  // it has to be released with xmlFree.
  static std::optional<std::string> Attribute(xmlNode* element, const char* name) {
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
  }

  // Every element of that local name in the XML text; text that does not parse is refused.
  template <class Visit>
  static void ForEachElement(std::string const& xml, const char* localName, Visit visit) {
    std::unique_ptr<xmlDoc, XmlDocFree> doc = ParsePart(xml);
    if (!doc) throw Refused{ERROR_INVALID_DATA};
    // An explicit stack replaces recursion, so deeply nested markup does not use up the call
    // stack. Siblings are visited in document order, which gives pages listed side by side their
    // order in the job; the children of a level come after that whole level. The tree is freed on
    // return, so a visitor must copy what it wants to keep.
    std::vector<xmlNode*> pending{xmlDocGetRootElement(doc.get())};
    while (!pending.empty()) {
      xmlNode* node = pending.back();
      pending.pop_back();
      for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0) visit(node);
        if (node->children) pending.push_back(node->children);
      }
    }
  }

  std::vector<std::string>& names_;
  std::vector<std::string>& bytes_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, std::vector<std::string>> related_;
  std::map<std::string, std::vector<std::string>> sources_;
};

// Reads every entry within the bounds.
void ReadArchive(zip_t* archive, std::vector<std::string>& names, std::vector<std::string>& bytes) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) throw Refused{ERROR_INVALID_DATA};
  // Folder entries count toward this bound too, although they are skipped below.
  if (static_cast<std::size_t>(count) > limits::kMaxParts) throw Refused{ERROR_FILE_TOO_LARGE};
  std::size_t total = 0;
  std::map<std::string, bool> seen;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE))
      throw Refused{ERROR_INVALID_DATA};
    const std::string entry(stat.name);
    if (!entry.empty() && entry.back() == '/') continue;  // a folder entry holds no part
    // The stored bytes are checked too: a name in the archive's old code page reads control
    // characters as pictures.
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) throw Refused{ERROR_INVALID_DATA};
    // Called for its refusal alone; the name that is kept is the decoded one on the next line.
    PartNameOfEntry(raw);
    std::string name = PartNameOfEntry(stat.name);
    // "/A.xml" and "/a.xml" share a key, so the second is refused. Otherwise a reference could
    // mean either of two parts.
    if (!seen.emplace(Key(name), true).second) throw Refused{ERROR_INVALID_DATA};
    // The claimed size is tested before the buffer below is allocated. The part bound comes first,
    // so the value added to `total` is already limited, and `total` itself never passes the
    // package bound.
    if (stat.size > limits::kMaxPartBytes || total + stat.size > limits::kMaxPackageBytes)
      throw Refused{ERROR_FILE_TOO_LARGE};
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0));
    if (!file) throw Refused{ERROR_INVALID_DATA};
    std::string content(static_cast<std::size_t>(stat.size), '\0');
    // One byte more than the entry claims shows an entry that lies about its size.
    char extra = 0;
    zip_int64_t got = content.empty() ? 0 : zip_fread(file.get(), content.data(), content.size());
    // A short read, a surplus byte and a read error all fail here: the extra read must return
    // exactly 0, while a further byte returns 1 and an error returns a negative number. An empty
    // entry skips the first read but still gets this one.
    if (got != static_cast<zip_int64_t>(content.size()) || zip_fread(file.get(), &extra, 1) != 0)
      throw Refused{ERROR_INVALID_DATA};
    total += content.size();
    names.push_back(std::move(name));
    bytes.push_back(std::move(content));
  }
}

// The references of the job's structure, counted against the package bounds before each is kept.
class ReferenceCount {
 public:
  void Documents(std::size_t n) { Add(documents_, n, limits::kMaxDocumentReferences); }
  void Pages(std::size_t n) { Add(pages_, n, limits::kMaxPageReferences); }
  void Resources(std::size_t n) { Add(resources_, n, limits::kMaxReferences); }

 private:
  // Each counter stays at or below its bound, so the subtractions cannot wrap, while adding first
  // might. Were the bound 10 with 8 already counted, 3 more would be refused because 3 > 2.
  // Nothing is added when either test fails.
  void Add(std::size_t& kind, std::size_t n, std::size_t bound) {
    if (n > bound - kind || n > limits::kMaxReferences - total_) throw Refused{ERROR_FILE_TOO_LARGE};
    kind += n;
    total_ += n;
  }

  // Repeated references count each time: a page named three times with 10 required resources adds
  // 30 to resources_. Caching makes such repeats cheap to read, but the structure built from them
  // still grows, and these counters limit that.
  std::size_t documents_ = 0;
  std::size_t pages_ = 0;
  std::size_t resources_ = 0;
  std::size_t total_ = 0;
};

// `package` is emptied at the start and filled by one move at the end, so a failed read leaves it
// empty and never half built. The steps depend on each other: the archive is loaded in full, then
// the start part leads to the documents, each document to its pages, and each page to its ticket
// and resources.
DWORD Read(std::u16string const& path, XpsPackage& package) {
  package = XpsPackage{};
  const std::string file = tlm::platform::Utf16ToUtf8(path);
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) return error == ZIP_ER_NOENT || error == ZIP_ER_OPEN ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA;
  try {
    std::vector<std::string> names, bytes;
    ReadArchive(archive.get(), names, bytes);
    PackageReader reader(names, bytes);
    const auto starts = reader.Related("/", kStartPartType);
    // No start part and more than one are both refused, because the job needs a single sequence to
    // begin from.
    if (starts.size() != 1) throw Refused{ERROR_INVALID_DATA};
    XpsPackage read;
    read.sequence = tlm::platform::Utf8ToUtf16(starts.front());
    read.sequenceTicket = tlm::platform::Utf8ToUtf16(reader.TicketOf(starts.front()));
    ReferenceCount count;
    const auto documents = reader.Sources(starts.front(), "DocumentReference");
    // Counted before the loop builds anything from the list; pages and resources are counted the
    // same way, ahead of their own loops.
    count.Documents(documents.size());
    for (auto const& document : documents) {
      XpsDocumentReference entry{tlm::platform::Utf8ToUtf16(document),
                                 tlm::platform::Utf8ToUtf16(reader.TicketOf(document)), {}};
      const auto& pages = reader.CachedSources(document, "PageContent");
      count.Pages(pages.size());
      for (auto const& page : pages) {
        XpsPageReference reference{tlm::platform::Utf8ToUtf16(page), tlm::platform::Utf8ToUtf16(reader.TicketOf(page)),
                                   {}};
        const auto& resources = reader.CachedRelated(page, kRequiredResourceType);
        count.Resources(resources.size());
        for (auto const& resource : resources) reference.resources.push_back(tlm::platform::Utf8ToUtf16(resource));
        entry.pages.push_back(std::move(reference));
      }
      read.documents.push_back(std::move(entry));
    }
    // This has to come last, as it moves the contents out of the vectors that the reader refers
    // to.
    for (std::size_t i = 0; i < names.size(); ++i)
      read.parts.push_back({tlm::platform::Utf8ToUtf16(names[i]), std::move(bytes[i])});
    package = std::move(read);
    return 0;
  } catch (Refused const& refused) {
    return refused.code;
  } catch (std::bad_alloc const&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// Builds the archive in memory and then copies it out. `bytes` is cleared first and holds data
// only when 0 is returned.
DWORD Write(XpsPackage const& package, std::string& bytes) {
  bytes.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!memory) return ERROR_NOT_ENOUGH_MEMORY;
  // The opened archive takes over one reference to the source and releases it when it is closed.
  // This extra reference, dropped by `held`, keeps the buffer alive so the finished bytes can be
  // read back after zip_close.
  zip_source_keep(memory);
  std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> held(memory, zip_source_free);
  zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  if (!archive) return ERROR_NOT_ENOUGH_MEMORY;
  for (auto const& part : package.parts) {
    const std::string name = tlm::platform::Utf16ToUtf8(part.name);
    // A lone "/" would leave an empty entry name once the slash is removed, hence the minimum of
    // two bytes.
    if (name.size() < 2 || name.front() != '/') {
      zip_discard(archive);
      return ERROR_BAD_PATHNAME;
    }
    // The final 0 tells libzip not to free the data, and the data is not copied either. The part's
    // bytes are read when zip_close runs, so `package` must stay unchanged until then.
    zip_source_t* content = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
    // Dropping the leading slash reverses what PartNameOfEntry adds: "/Documents/1.fpage" is
    // stored as "Documents/1.fpage". A second part with the identical name makes the add fail,
    // since overwriting is not requested.
    if (!content || zip_file_add(archive, name.c_str() + 1, content, ZIP_FL_ENC_UTF_8) < 0) {
      // On success the archive owns the source; after a failed add it still belongs to the caller
      // and must be freed here.
      if (content) zip_source_free(content);
      zip_discard(archive);
      return ERROR_INVALID_DATA;
    }
  }
  // The entries are compressed and written at this point. A failed close leaves the archive open,
  // so it still has to be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return ERROR_WRITE_FAULT;
  }
  zip_stat_t stat;
  if (zip_source_stat(memory, &stat) != 0 || zip_source_open(memory) != 0) return ERROR_WRITE_FAULT;
  bytes.resize(static_cast<std::size_t>(stat.size));
  const zip_int64_t got = zip_source_read(memory, bytes.data(), bytes.size());
  zip_source_close(memory);
  if (got != static_cast<zip_int64_t>(bytes.size())) {
    bytes.clear();
    return ERROR_WRITE_FAULT;
  }
  return 0;
}

bool IsRelationship(xmlNode* node) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "Relationship") == 0;
}

// An absent attribute reads as an empty string, which is enough for the comparisons made in
// Relink, Declare and AddRelationship.
std::string PropertyOf(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// A new relationship under the root with an id no other relationship has.
void AddRelationship(xmlNode* root, const char* type, std::string const& target, int& next) {
  // `next` is shared by the calls of one Relink run, so the search goes on from the last number
  // tried. If the part already holds R0 and R2, the first new relationship gets R1 and the second,
  // after finding R2 taken, gets R3.
  std::string id;
  for (;;) {
    id = "R" + std::to_string(next++);
    bool taken = false;
    for (xmlNode* node = root->children; node && !taken; node = node->next)
      taken = IsRelationship(node) && PropertyOf(node, "Id") == id;
    if (!taken) break;
  }
  xmlNode* element = xmlNewChild(root, root->ns, reinterpret_cast<const xmlChar*>("Relationship"), nullptr);
  if (!element) throw std::bad_alloc();
  xmlNewProp(element, reinterpret_cast<const xmlChar*>("Id"), reinterpret_cast<const xmlChar*>(id.c_str()));
  xmlNewProp(element, reinterpret_cast<const xmlChar*>("Type"), reinterpret_cast<const xmlChar*>(type));
  // xmlNewProp escapes the value as an attribute: a part name never becomes markup.
  xmlNewProp(element, reinterpret_cast<const xmlChar*>("Target"), reinterpret_cast<const xmlChar*>(target.c_str()));
}

// Old relationships are removed before new ones are added, so their ids are free again and no
// duplicates build up over repeated calls. A null `resources` leaves the required-resource
// relationships alone, while an empty list removes them all. `rels` is assigned at the very end
// and keeps its old text on failure.
DWORD Relink(std::u16string const& ticket, std::vector<std::u16string> const* resources, std::string& rels) {
  try {
    std::unique_ptr<xmlDoc, XmlDocFree> doc;
    if (!rels.empty()) {
      // ParsePart throws Refused for this size, and this function catches only bad_alloc, so the
      // check has to come first and return the code itself.
      if (rels.size() > static_cast<std::size_t>(INT32_MAX)) return ERROR_FILE_TOO_LARGE;
      doc = ParsePart(rels);
      if (!doc || !xmlDocGetRootElement(doc.get())) return ERROR_INVALID_DATA;
    } else {
      doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
      if (!doc) return ERROR_NOT_ENOUGH_MEMORY;
      xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Relationships"));
      if (!root) return ERROR_NOT_ENOUGH_MEMORY;
      xmlDocSetRootElement(doc.get(), root);
      // A null prefix makes this the default namespace. AddRelationship passes the root's
      // namespace on, so new elements belong to it without a prefix.
      xmlSetNs(root, xmlNewNs(root, reinterpret_cast<const xmlChar*>(kRelationshipsNamespace), nullptr));
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    for (xmlNode* node = root->children; node;) {
      // The successor is taken before the node may be freed, as its link is gone afterwards.
      xmlNode* next = node->next;
      const std::string type = IsRelationship(node) ? PropertyOf(node, "Type") : std::string();
      if (type == kPrintTicketType || (resources && type == kRequiredResourceType)) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
      }
      node = next;
    }
    int next = 0;
    if (!ticket.empty()) AddRelationship(root, kPrintTicketType, tlm::platform::Utf16ToUtf8(ticket), next);
    if (resources)
      for (auto const& resource : *resources)
        AddRelationship(root, kRequiredResourceType, tlm::platform::Utf16ToUtf8(resource), next);
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
    if (!text) return ERROR_NOT_ENOUGH_MEMORY;
    rels.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return 0;
  } catch (std::bad_alloc const&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

constexpr char kContentTypesNamespace[] = "http://schemas.openxmlformats.org/package/2006/content-types";

// Looks for an entry that already covers the part and otherwise appends an Override for its exact
// name. `types` is rewritten only when an entry is added, so a part that is already covered leaves
// the text as it was.
DWORD Declare(std::u16string const& part, const char* contentType, std::string& types) {
  try {
    const std::string name = tlm::platform::Utf16ToUtf8(part);
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // The dot must lie after the last slash: "/Pages/1.FPAGE" gives "fpage", while "/v1.0/page"
    // has no extension, since its dot belongs to a folder. Without an extension no Default can
    // match, and just an Override counts.
    const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                      ? Key(name.substr(dot + 1))
                                      : std::string();
    std::unique_ptr<xmlDoc, XmlDocFree> doc;
    if (!types.empty()) {
      // As in Relink, the size is tested ahead of ParsePart so that no Refused leaves this
      // function.
      if (types.size() > static_cast<std::size_t>(INT32_MAX)) return ERROR_FILE_TOO_LARGE;
      doc = ParsePart(types);
      if (!doc || !xmlDocGetRootElement(doc.get())) return ERROR_INVALID_DATA;
    } else {
      doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
      if (!doc) return ERROR_NOT_ENOUGH_MEMORY;
      xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Types"));
      if (!root) return ERROR_NOT_ENOUGH_MEMORY;
      xmlDocSetRootElement(doc.get(), root);
      xmlSetNs(root, xmlNewNs(root, reinterpret_cast<const xmlChar*>(kContentTypesNamespace), nullptr));
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    for (xmlNode* node = root->children; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      const char* element = reinterpret_cast<const char*>(node->name);
      if (std::strcmp(element, "Default") == 0 && !extension.empty() && Key(PropertyOf(node, "Extension")) == extension)
        return 0;
      if (std::strcmp(element, "Override") == 0 && Key(PropertyOf(node, "PartName")) == Key(name)) return 0;
    }
    xmlNode* element = xmlNewChild(root, root->ns, reinterpret_cast<const xmlChar*>("Override"), nullptr);
    if (!element) return ERROR_NOT_ENOUGH_MEMORY;
    xmlNewProp(element, reinterpret_cast<const xmlChar*>("PartName"), reinterpret_cast<const xmlChar*>(name.c_str()));
    xmlNewProp(element, reinterpret_cast<const xmlChar*>("ContentType"), reinterpret_cast<const xmlChar*>(contentType));
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
    if (!text) return ERROR_NOT_ENOUGH_MEMORY;
    types.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return 0;
  } catch (std::bad_alloc const&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// The initializers are matched by position, so they must follow the member order of XpsEntries.
const XpsEntries kEntries{&Read, &Write, &Relink, &Declare};

}  // namespace

// The table is a constant with static storage, so the caller gets a pointer it must not free.
TLM_AREA_ENTRY const XpsEntries* TlmPlatformXpsEntries() { return &kEntries; }
