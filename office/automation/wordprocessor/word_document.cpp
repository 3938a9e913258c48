/*
 * Reads, edits and writes word-processing packages, keeping the main document part, the settings
 * part and the settings part's relationships as libxml2 trees beside the package's other parts.
 * Edits change only the trees; Write and WriteMerge dump them back into a copy of the package,
 * where they take the place of the stale parts. Mail-merge settings live in w:settings/w:mailMerge
 * and are changed by SetMainDocumentType, AttachDataSource and SetDestination. Merge and
 * WriteMerge first build a frame with MergeFrame. They then copy the body's blocks into it once
 * per record through AppendRecord, which fills in the merge fields found by CollectFields. Flow
 * turns the body into running text for PdfWriter.
 */
#include "automation/wordprocessor/word_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "automation/wordprocessor/docx_package.h"
#include "automation/wordprocessor/text.h"

namespace qx::automation::wordprocessor {

namespace {

// Namespaces, relationship types and content types of the file format.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDrawing = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kRelSettings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kRelMailMergeSource =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/mailMergeSource";
constexpr const char* kTypeSettings = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
constexpr const char* kTypeRelationships = "application/vnd.openxmlformats-package.relationships+xml";

// Children of w:settings that come before w:mailMerge, in the schema's order.
constexpr std::string_view kSettingsSequence[] = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime",
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts",
    "saveSubsetFonts", "saveFormsData", "mirrorMargins", "alignBordersAndEdges", "bordersDoNotSurroundHeader",
    "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors", "hideGrammaticalErrors",
    "activeWritingStyle", "proofState", "formsDesign", "attachedTemplate", "linkStyles",
    "stylePaneFormatFilter", "stylePaneSortMethod", "documentType", "mailMerge",
};

// Children of w:mailMerge, in the schema's order.
constexpr std::string_view kMailMergeSequence[] = {
    "mainDocumentType", "linkToQuery",      "dataType",       "connectString", "query",
    "dataSource",       "headerSource",     "doNotSuppressBlankLines", "destination", "addressFieldName",
    "mailSubject",      "mailAsAttachment", "viewMergedData", "activeRecord",  "checkErrors",
    "odso",
};

// Maps each mainDocumentType value to the number that MainDocumentType returns and
// SetMainDocumentType takes.
constexpr std::pair<std::string_view, int> kMainDocumentTypes[] = {
    {"formLetters", 0}, {"mailingLabels", 1}, {"envelopes", 2}, {"catalog", 3}, {"email", 4}, {"fax", 5},
};
// Indexed by the number SetDestination takes: 0 is a new document and 1 the printer.
constexpr std::string_view kDestinations[] = {"newDocument", "printer", "email", "fax"};

// ---- libxml2 helpers -------------------------------------------------------

struct FreeXmlDoc {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, FreeXmlDoc>;

// X and C only reinterpret the pointer between libxml2's unsigned-char strings and char strings;
// the text is not copied.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const char* C(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// A null node gives false, so callers can pass the result of FirstW without checking it; only
// element nodes in namespace `ns` with that local name match.
bool Is(const xmlNode* node, const char* ns, std::string_view name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, X(ns)) &&
         name == C(node->name);
}
bool IsW(const xmlNode* node, std::string_view name) { return Is(node, kW, name); }

// Looks only at direct children, not deeper descendants, and a null parent gives null, so FirstW
// calls can be chained, as DefaultTextSize does.
xmlNode* FirstW(xmlNode* parent, std::string_view name) {
  for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
    if (IsW(child, name)) return child;
  }
  return nullptr;
}

// With no `ns`, reads an attribute in no namespace, the kind package relationships and content
// types use; a missing attribute and an empty one both come back as "".
std::string Attribute(const xmlNode* node, const char* ns, const char* name) {
  xmlChar* value = ns ? xmlGetNsProp(node, X(name), X(ns)) : xmlGetNoNsProp(node, X(name));
  if (!value) return {};
  std::string text = C(value);
  xmlFree(value);
  return text;
}
std::string WVal(const xmlNode* node) { return Attribute(node, kW, "val"); }

// Gives the text of every descendant text node joined in document order, so a whole paragraph's or
// block's text can be read in one call.
std::string Content(const xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  if (!value) return {};
  std::string text = C(value);
  xmlFree(value);
  return text;
}

// An on/off property (w:b, w:i, w:vanish): on unless its value says off.
bool IsOn(const xmlNode* property) {
  // A missing property is off. An element with no w:val, such as <w:b/>, is on, because WVal then
  // gives "", which is none of the three words for off.
  if (!property) return false;
  const std::string value = WVal(property);
  return value != "false" && value != "0" && value != "off";
}

XmlDoc ParseXml(std::string_view bytes) {
  // xmlReadMemory takes an int length, so anything longer than INT_MAX bytes is refused with null,
  // the same result as a parse failure.
  xmlInitParser();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  // No network, no external entities, no messages on standard error.
  return XmlDoc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// Dumps the whole tree with its XML declaration in UTF-8; a null buffer from libxml2 is taken as
// running out of memory.
std::string DumpXml(xmlDoc* doc) {
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &memory, &size, "UTF-8");
  if (!memory) throw std::bad_alloc();
  std::string text(C(memory), static_cast<std::size_t>(size));
  xmlFree(memory);
  return text;
}

// The namespace `href` as the document's root declares it, declared there
// (under `prefix`, or a free variant of it) when it is not.
xmlNs* NamespaceOf(xmlDoc* doc, const char* href, const char* prefix) {
  // The namespace is declared on the root, so any node of the document can use it. If the root
  // already uses `prefix` for another namespace, prefix1, prefix2 and so on are tried in turn
  // until a free name is found.
  xmlNode* root = xmlDocGetRootElement(doc);
  if (xmlNs* ns = xmlSearchNsByHref(doc, root, X(href))) return ns;
  std::string name = prefix;
  for (int n = 1; xmlSearchNs(doc, root, X(name.c_str())); ++n) name = prefix + std::to_string(n);
  xmlNs* ns = xmlNewNs(root, X(href), X(name.c_str()));
  if (!ns) throw std::bad_alloc();
  return ns;
}

xmlNode* NewW(xmlDoc* doc, const char* name) {
  xmlNode* node = xmlNewDocNode(doc, NamespaceOf(doc, kW, "w"), X(name), nullptr);
  if (!node) throw std::bad_alloc();
  return node;
}

void SetWAttribute(xmlNode* node, const char* name, const std::string& value) {
  // xmlSetNsProp replaces an attribute of the same name and namespace when one is there, so this
  // both sets and updates.
  if (!xmlSetNsProp(node, NamespaceOf(node->doc, kW, "w"), X(name), X(value.c_str()))) throw std::bad_alloc();
}

xmlNode* NewWWithVal(xmlDoc* doc, const char* name, const std::string& value) {
  xmlNode* node = NewW(doc, name);
  SetWAttribute(node, "val", value);
  return node;
}

void AppendText(xmlNode* parent, std::string_view text) {
  // The std::string copy supplies a terminated buffer, while the explicit length keeps libxml2
  // from reading past the view.
  xmlNode* node = xmlNewDocTextLen(parent->doc, X(std::string(text).c_str()), static_cast<int>(text.size()));
  if (!node) throw std::bad_alloc();
  xmlAddChild(parent, node);
}

// Unlinks the node and then frees it with its whole subtree, so any pointer into that subtree is
// dead afterwards.
void Remove(xmlNode* node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

// Inserts `node` into `parent` in the place the schema gives it: before the
// first element child whose name does not come before `name` in `sequence`.
template <std::size_t N>
void PlaceInSequence(xmlNode* parent, xmlNode* node, const std::string_view (&sequence)[N], std::string_view name) {
  // Example: inserting dataSource into a mailMerge holding mainDocumentType and destination. `end`
  // points at "dataSource", so mainDocumentType counts as before it while destination does not,
  // and the node goes in ahead of destination. Elements that are unknown to the sequence or in
  // another namespace count as not before, so the node goes ahead of them.
  const auto* end = std::find(std::begin(sequence), std::end(sequence), name);
  for (xmlNode* child = parent->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const bool before = child->ns && xmlStrEqual(child->ns->href, X(kW)) &&
                        std::find(std::begin(sequence), end, std::string_view(C(child->name))) != end;
    if (!before) {
      xmlAddPrevSibling(child, node);
      return;
    }
  }
  xmlAddChild(parent, node);
}

// A deep copy of `node` (of any document) for a place under `parent`, with
// namespaces resolved against the parent's, so the copy declares none anew.
xmlNode* CloneFor(xmlNode* node, xmlNode* parent) {
  xmlNode* clone = nullptr;
  // The clone is made for `parent`'s document and namespaces, but is not yet linked into the tree;
  // the caller places it. Any failure is reported as running out of memory.
  if (xmlDOMWrapCloneNode(nullptr, node->doc, node, &clone, parent->doc, parent, 1, 0) != 0 || !clone) {
    throw std::bad_alloc();
  }
  return clone;
}

// ---- package paths and relationships ---------------------------------------

std::string FolderOfPart(const std::string& part) {
  // "word/document.xml" gives "word"; a part at the package root, with no slash, gives "".
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// "word/document.xml" -> "word/_rels/document.xml.rels"
std::string RelationshipsPartOf(const std::string& part) {
  const std::string folder = FolderOfPart(part);
  const std::string name = folder.empty() ? part : part.substr(folder.size() + 1);
  return (folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels";
}

// A leading slash names a path from the package root. Each "../" climbs one folder:
// "../customXml/item1.xml" from "word/document.xml" goes from "word" up to "", giving
// "customXml/item1.xml", and "styles.xml" gives "word/styles.xml".
std::string ResolveTarget(const std::string& sourcePart, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::string folder = FolderOfPart(sourcePart);
  std::string rest = target;
  while (rest.rfind("../", 0) == 0) {
    rest.erase(0, 3);
    folder = FolderOfPart(folder);
  }
  return folder.empty() ? rest : folder + "/" + rest;
}

// Returns the Target of the first relationship of that type; no relationships part, or no such
// relationship, gives "".
std::string RelationshipTarget(xmlDoc* relationships, const char* type) {
  if (!relationships) return {};
  for (xmlNode* node = xmlDocGetRootElement(relationships)->children; node; node = node->next) {
    if (Is(node, kPackageRelationships, "Relationship") && Attribute(node, nullptr, "Type") == type) {
      return Attribute(node, nullptr, "Target");
    }
  }
  return {};
}

// Returns the lowest "rIdN" not yet taken: with rId1 and rId3 present it returns rId2.
std::string NewRelationshipId(xmlDoc* relationships) {
  for (int n = 1;; ++n) {
    const std::string id = "rId" + std::to_string(n);
    bool used = false;
    for (xmlNode* node = xmlDocGetRootElement(relationships)->children; node && !used; node = node->next) {
      used = Is(node, kPackageRelationships, "Relationship") && Attribute(node, nullptr, "Id") == id;
    }
    if (!used) return id;
  }
}

void AddRelationship(xmlDoc* relationships, const std::string& id, const char* type, const std::string& target,
                     bool external) {
  xmlNode* root = xmlDocGetRootElement(relationships);
  // The root's namespace is reused, so the new Relationship sits in the relationships namespace
  // without a declaration of its own.
  xmlNode* node = xmlNewDocNode(relationships, root->ns, X("Relationship"), nullptr);
  if (!node) throw std::bad_alloc();
  xmlSetProp(node, X("Id"), X(id.c_str()));
  xmlSetProp(node, X("Type"), X(type));
  xmlSetProp(node, X("Target"), X(target.c_str()));
  // TargetMode External marks the target as lying outside the package, as the file URL of a data
  // source does.
  if (external) xmlSetProp(node, X("TargetMode"), X("External"));
  xmlAddChild(root, node);
}

// May return null when parsing fails, so callers check the result.
XmlDoc EmptyRelationships() {
  return ParseXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
}

// A data source's path as a file URL ("/srv/a b.txt" -> "file:///srv/a%20b.txt").
std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = path.empty() || path[0] != '/' ? "file:///" : "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~/:\\").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      url += static_cast<char>(c);
    } else {
      // Every other byte is percent-encoded on its own, so the two UTF-8 bytes of "é" become
      // "%C3%A9".
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// The path a data-source relationship names: a file URL as written by this
// server or by other programs ("file:///C:\DATA\CUST.TXT"), or a plain path.
std::string PathOfTarget(std::string target) {
  if (target.size() >= 5 && EqualIgnoringAsciiCase(std::string_view(target).substr(0, 5), "file:")) {
    target.erase(0, 5);
    if (target.rfind("///", 0) == 0) target.erase(0, 2);  // keep the root's slash
    // "/C:/..." is a drive path.
    if (target.size() >= 3 && target[0] == '/' && target[2] == ':') target.erase(0, 1);
  }
  std::string path;
  for (std::size_t i = 0; i < target.size(); ++i) {
    // A '%' not followed by two hex digits is kept as it stands, so a plain path that contains one
    // passes through unchanged.
    if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
      path += static_cast<char>(std::strtol(target.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      path += target[i];
    }
  }
  return path;
}

// The file a data-source query names ("SELECT * FROM `C:\DATA\CUST.TXT`").
std::string PathOfQuery(const std::string& query) {
  std::size_t from = std::string::npos;
  // Takes the first "FROM " in any letter case. The rest of the query, trimmed of blanks and of
  // one pair of matching backticks, quotes or brackets, is the path.
  for (std::size_t i = 0; i + 5 <= query.size(); ++i) {
    if (EqualIgnoringAsciiCase(std::string_view(query).substr(i, 5), "FROM ")) {
      from = i + 5;
      break;
    }
  }
  if (from == std::string::npos) return {};
  std::string path = query.substr(from);
  while (!path.empty() && path.front() == ' ') path.erase(0, 1);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.size() >= 2 && ((path.front() == '`' && path.back() == '`') ||
                           (path.front() == '"' && path.back() == '"') ||
                           (path.front() == '[' && path.back() == ']') ||
                           (path.front() == '\'' && path.back() == '\''))) {
    path = path.substr(1, path.size() - 2);
  }
  return path;
}

// What one record of a merge may produce: its copy of the body, every field
// filled in, holds at most this much text.  A letter is a few thousand
// characters; a record beyond this is a wrong data source or main document,
// and is refused before it fills memory or a printer.
constexpr std::size_t kMaxRecordText = 2'000'000;

// ---- merge fields in the body ------------------------------------------------

struct FieldSite {
  // Exactly one of `simple` or `begin` is set. For a complex field, begin, separate and end are
  // runs (w:r) with one common parent, which CollectFields checks.
  MergeField field;
  xmlNode* simple = nullptr;    // a w:fldSimple, or
  xmlNode* begin = nullptr;     // the runs of a complex field
  xmlNode* separate = nullptr;  // null when the field has no result
  xmlNode* end = nullptr;
};

// `instruction` gathers the w:instrText read between the begin and separate characters.
struct OpenField {
  xmlNode* begin;
  xmlNode* separate = nullptr;
  std::string instruction;
};

// Finds the top-level merge fields in `node` and under it, in document
// order.  `open` carries the complex fields begun and not yet ended.
void CollectFields(xmlNode* node, std::vector<OpenField>& open, std::vector<FieldSite>* sites) {
  // Deleted text is skipped, and a w:fldSimple counts only outside any open complex field. A
  // w:fldSimple that is not a merge field falls through and is searched like any other element, so
  // merge fields in its runs are still found.
  if (node->type != XML_ELEMENT_NODE || IsW(node, "del")) return;  // deleted text is no longer there
  if (IsW(node, "fldSimple") && open.empty()) {
    FieldSite site;
    if (ParseMergeField(Attribute(node, kW, "instr"), &site.field)) {
      site.simple = node;
      sites->push_back(std::move(site));
      return;  // its runs are the field's last result
    }
  }
  if (!IsW(node, "r")) {
    for (xmlNode* child = node->children; child; child = child->next) CollectFields(child, open, sites);
    return;
  }
  // fldChar begin opens a field, separate marks the innermost open one and end closes it. Only the
  // outermost field (none left open after the pop) can become a site, and only when its begin and
  // end runs share a parent, so ReplaceField can remove the siblings between them.
  for (xmlNode* part = node->children; part; part = part->next) {
    if (IsW(part, "fldChar")) {
      const std::string type = Attribute(part, kW, "fldCharType");
      if (type == "begin") {
        open.push_back(OpenField{node, nullptr, {}});
      } else if (type == "separate" && !open.empty()) {
        open.back().separate = node;
      } else if (type == "end" && !open.empty()) {
        OpenField field = std::move(open.back());
        open.pop_back();
        FieldSite site;
        if (open.empty() && field.begin->parent == node->parent && ParseMergeField(field.instruction, &site.field)) {
          site.begin = field.begin;
          site.separate = field.separate;
          site.end = node;
          sites->push_back(std::move(site));
        }
      }
    } else if (IsW(part, "instrText") && !open.empty() && !open.back().separate) {
      // Instruction text after the separate character belongs to the field's result, not to its
      // instruction, so it is not gathered.
      open.back().instruction += Content(part);
    } else if (open.empty() && part->type == XML_ELEMENT_NODE && !IsW(part, "rPr")) {
      // A drawing or picture may hold a text box (w:txbxContent), a story of
      // its own whose fields are merged like the body's.  Both branches of
      // an mc:AlternateContent are merged, so the merged document shows the
      // same text whichever a reader takes.  Inside a field the text box is
      // part of that field.
      std::vector<OpenField> story;
      CollectFields(part, story, sites);
    }
  }
}

// One open-field stack serves all the blocks, so a field that begins in one block and ends in
// another is still closed in order; it is not a site, because its begin and end runs have
// different parents.
std::vector<FieldSite> FieldsUnder(const std::vector<xmlNode*>& blocks) {
  std::vector<FieldSite> sites;
  std::vector<OpenField> open;
  for (xmlNode* block : blocks) {
    if (block) CollectFields(block, open, &sites);
  }
  return sites;
}

// Returns the node itself when it is a paragraph, else its nearest ancestor paragraph, or null
// when it has none.
xmlNode* ParagraphOf(xmlNode* node) {
  while (node && !IsW(node, "p")) node = node->parent;
  return node;
}

// Whether a character may stand in an XML document.
bool IsXmlCharacter(char32_t ch) {
  // The Char production of XML 1.0: other control characters, surrogates and U+FFFE/U+FFFF cannot
  // be written into a part.
  return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD) ||
         (ch >= 0x10000 && ch <= 0x10FFFF);
}

// Inserts before `anchor` a run holding `text` in the formatting `format`
// (a w:rPr, or null): line breaks become w:br, tabs w:tab.
void InsertTextRun(xmlNode* anchor, xmlNode* format, std::string_view text) {
  if (text.empty()) return;
  xmlDoc* doc = anchor->doc;
  // The run is linked in before anything is cloned into it, so CloneFor resolves the format's
  // namespaces against a node that is already in the tree.
  xmlNode* run = NewW(doc, "r");
  xmlAddPrevSibling(anchor, run);
  if (format) xmlAddChild(run, CloneFor(format, run));
  std::string pending;
  const auto flush = [&] {
    if (pending.empty()) return;
    xmlNode* t = NewW(doc, "t");
    // xml:space="preserve" keeps leading and trailing blanks of the filled-in text from being
    // ignored by readers.
    xmlNodeSetSpacePreserve(t, 1);
    AppendText(t, pending);
    xmlAddChild(run, t);
    pending.clear();
  };
  // Example: "A\r\nB\tC" gives t "A", br, t "B", tab, t "C"; a CR-LF pair makes a single break.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t ch = NextCodePoint(text, &i);
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i < text.size() && text[i] == '\n') ++i;
      flush();
      xmlAddChild(run, NewW(doc, "br"));
    } else if (ch == '\t') {
      flush();
      xmlAddChild(run, NewW(doc, "tab"));
    } else if (IsXmlCharacter(ch) && !(ch == 0xFFFD && i - start == 1)) {  // not a malformed byte
      pending.append(text.substr(start, i - start));
    }
  }
  flush();
}

// The formatting of a complex field's result: its first result run with
// text, else the run that begins it.
xmlNode* ResultFormat(const FieldSite& site) {
  // Only the runs between separate and end are searched, so a field without a result takes the
  // formatting of its begin run.
  if (site.separate) {
    for (xmlNode* node = site.separate->next; node && node != site.end; node = node->next) {
      if (IsW(node, "r") && FirstW(node, "t")) return FirstW(node, "rPr");
    }
  }
  return FirstW(site.begin, "rPr");
}

void ReplaceField(const FieldSite& site, const std::string& text) {
  // A simple field's result runs are its children. The new run copies the first one's formatting
  // and goes before the w:fldSimple, which is then removed with all its runs.
  if (site.simple) {
    xmlNode* firstRun = FirstW(site.simple, "r");
    InsertTextRun(site.simple, firstRun ? FirstW(firstRun, "rPr") : nullptr, text);
    Remove(site.simple);
    return;
  }
  InsertTextRun(site.begin, ResultFormat(site), text);
  // Removes every sibling from the begin run through the end run, including the instruction and
  // result runs. `next` is read before Remove frees the node.
  for (xmlNode* node = site.begin; node;) {
    xmlNode* next = node->next;
    const bool last = node == site.end;
    Remove(node);
    if (last) break;
    node = next;
  }
}

// Whether a paragraph shows nothing but blanks.
bool ShowsNothing(xmlNode* node) {
  // Text counts only when it holds something other than blanks, tabs, line ends or no-break
  // spaces. Elements without text, such as w:br or w:tab, show nothing, whereas a drawing,
  // picture, object, symbol or section properties count as shown.
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (IsW(child, "t")) {
      const std::string text = Content(child);
      for (std::size_t i = 0; i < text.size();) {
        const char32_t ch = NextCodePoint(text, &i);
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != 0xA0) return false;
      }
      continue;
    }
    if (IsW(child, "drawing") || IsW(child, "pict") || IsW(child, "object") || IsW(child, "sym") ||
        IsW(child, "sectPr")) {
      return false;
    }
    if (!ShowsNothing(child)) return false;
  }
  return true;
}

// Whether a paragraph is the only one of a table cell or a text box, which
// must keep one.
bool IsOnlyParagraphOfItsCellOrBox(xmlNode* paragraph) {
  // Removing the only paragraph of a table cell or text box would leave it without the paragraph
  // it must keep, so suppression leaves such a paragraph in place.
  if (!IsW(paragraph->parent, "tc") && !IsW(paragraph->parent, "txbxContent")) return false;
  int paragraphs = 0;
  for (xmlNode* child = paragraph->parent->children; child; child = child->next) paragraphs += IsW(child, "p");
  return paragraphs == 1;
}

// Searches descendants only, not `node` itself, in document order, and includes matches nested
// inside other matches.
void CollectElements(xmlNode* node, const char* ns, std::string_view name, std::vector<xmlNode*>* out) {
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (Is(child, ns, name)) out->push_back(child);
    CollectElements(child, ns, name, out);
  }
}

// ---- running text ------------------------------------------------------------

// Whether `node` is a branch of an mc:AlternateContent other than its first:
// the branches hold the same content for readers of different means, and
// the text shows it once, as the first branch gives it.
bool IsLaterBranch(const xmlNode* node) {
  // Example: in mc:AlternateContent holding mc:Choice and then mc:Fallback, the Fallback has an
  // earlier element sibling and is skipped. Whitespace text before the Choice is not an element
  // and does not count.
  const xmlNode* parent = node->parent;
  if (!parent || !Is(parent, kMarkupCompatibility, "AlternateContent")) return false;
  for (const xmlNode* sibling = node->prev; sibling; sibling = sibling->prev) {
    if (sibling->type == XML_ELEMENT_NODE) return true;
  }
  return false;
}

// The text boxes (w:txbxContent) under `node`, in document order, each
// once; a text box within a text box is found through its own.
void CollectTextBoxes(xmlNode* node, std::vector<xmlNode*>* boxes) {
  // The search stops at a text box; boxes nested in it are found when BlocksFlow walks that box's
  // own paragraphs.
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || IsLaterBranch(child)) continue;
    if (IsW(child, "txbxContent")) {
      boxes->push_back(child);
    } else {
      CollectTextBoxes(child, boxes);
    }
  }
}

// The paragraphs under `node` as its text shows them: each once, however
// many branches hold it.
void CollectShownParagraphs(xmlNode* node, std::vector<xmlNode*>* out) {
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || IsLaterBranch(child)) continue;
    if (IsW(child, "p")) out->push_back(child);
    CollectShownParagraphs(child, out);
  }
}

// `size` is in points; 10 is used when the styles give no default.
struct RunStyle {
  bool bold = false;
  bool italic = false;
  double size = 10;
};

// Properties absent from `format` keep the base's values. w:sz is in half-points, so val "24"
// gives 12 pt; a value outside 2 to 3276, or one that is not a number (atof gives 0), also keeps
// the base size.
RunStyle StyleOf(xmlNode* format, const RunStyle& base) {
  RunStyle style = base;
  if (!format) return style;
  if (xmlNode* b = FirstW(format, "b")) style.bold = IsOn(b);
  if (xmlNode* i = FirstW(format, "i")) style.italic = IsOn(i);
  if (xmlNode* sz = FirstW(format, "sz")) {
    const double halfPoints = std::atof(WVal(sz).c_str());
    if (halfPoints >= 2 && halfPoints <= 3276) style.size = halfPoints / 2;
  }
  return style;
}

void AddRunText(FlowParagraph* paragraph, const RunStyle& style, const std::string& text) {
  if (text.empty()) return;
  // Text in the same bold, italic and size as the last run is appended to it, so runs that the
  // file splits but that look alike become one FlowRun.
  if (!paragraph->runs.empty()) {
    FlowRun& last = paragraph->runs.back();
    if (last.bold == style.bold && last.italic == style.italic && last.size == style.size) {
      last.text += text;
      return;
    }
  }
  paragraph->runs.push_back({text, style.bold, style.italic, style.size});
}

// The text of the runs under `node` (a paragraph or part of one).  The
// text boxes its runs hold are added to *boxes, when given: their
// paragraphs are not this paragraph's text.
void CollectRuns(xmlNode* node, const RunStyle& base, FlowParagraph* paragraph,
                 std::vector<xmlNode*>* boxes = nullptr) {
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || IsLaterBranch(child)) continue;
    // Paragraph properties, deleted text and moved-from text are left out, so tracked changes read
    // as if accepted; later mc branches and hidden (w:vanish) runs are skipped too.
    if (IsW(child, "pPr") || IsW(child, "del") || IsW(child, "moveFrom")) continue;
    // Elements other than runs, such as hyperlinks, insertions or smart tags, are walked through
    // for the runs they hold.
    if (!IsW(child, "r")) {
      CollectRuns(child, base, paragraph, boxes);
      continue;
    }
    xmlNode* format = FirstW(child, "rPr");
    if (format && IsOn(FirstW(format, "vanish"))) continue;
    const RunStyle style = StyleOf(format, base);
    std::string text;
    for (xmlNode* part = child->children; part; part = part->next) {
      if (IsW(part, "t")) {
        text += Content(part);
      } else if (IsW(part, "tab") || IsW(part, "ptab")) {
        text += '\t';
      } else if (IsW(part, "br")) {
        // A page break becomes '\f' and any other w:br, a column break included, becomes '\n'; a
        // no-break hyphen prints as a plain '-'.
        text += Attribute(part, kW, "type") == "page" ? '\f' : '\n';
      } else if (IsW(part, "cr")) {
        text += '\n';
      } else if (IsW(part, "noBreakHyphen")) {
        text += '-';
      } else if (boxes && part->type == XML_ELEMENT_NODE && !IsW(part, "rPr")) {
        CollectTextBoxes(part, boxes);
      }
    }
    AddRunText(paragraph, style, text);
  }
}

// The flow of paragraph `p`; the text boxes it holds are added to *boxes.
FlowParagraph ParagraphFlow(xmlNode* p, const RunStyle& base, std::vector<xmlNode*>* boxes) {
  // The paragraph's size is the paragraph mark's (the rPr inside pPr), so an empty paragraph still
  // takes up a line of that size.
  FlowParagraph paragraph;
  paragraph.size = base.size;
  xmlNode* properties = FirstW(p, "pPr");
  if (properties) {
    const std::string alignment = WVal(FirstW(properties, "jc"));
    // "center" centres, and "right" or "end" aligns right; every other value, "both" and "left"
    // among them, keeps the default alignment.
    if (alignment == "center") paragraph.alignment = FlowParagraph::Alignment::kCenter;
    else if (alignment == "right" || alignment == "end") paragraph.alignment = FlowParagraph::Alignment::kRight;
    // pageBreakBefore becomes a leading "\f" run, the same mark a page break inside the text
    // makes.
    if (IsOn(FirstW(properties, "pageBreakBefore"))) paragraph.runs.push_back({"\f", false, false, base.size});
    paragraph.size = StyleOf(FirstW(properties, "rPr"), base).size;
    // Section properties inside a paragraph end a section there, which the PDF shows as a new page
    // after this paragraph.
    paragraph.newPageAfter = FirstW(properties, "sectPr") != nullptr;
  }
  CollectRuns(p, base, &paragraph, boxes);
  return paragraph;
}

// The text of a table row: each cell's paragraphs (those of its text boxes
// among them) joined by blanks, cells separated by tabs.
FlowParagraph RowFlow(xmlNode* row, const RunStyle& base) {
  // Example: a row whose cells hold "Name" and the two paragraphs "A" and "B" becomes "Name\tA B".
  // Line and page breaks turn into blanks so that the row stays one line of text.
  FlowParagraph paragraph;
  paragraph.size = base.size;
  bool firstCell = true;
  for (xmlNode* cell = row->children; cell; cell = cell->next) {
    if (!IsW(cell, "tc")) continue;
    if (!firstCell) AddRunText(&paragraph, base, "\t");
    firstCell = false;
    std::vector<xmlNode*> cellParagraphs;
    CollectShownParagraphs(cell, &cellParagraphs);
    bool firstParagraph = true;
    for (xmlNode* p : cellParagraphs) {
      if (!firstParagraph) AddRunText(&paragraph, base, " ");
      firstParagraph = false;
      CollectRuns(p, base, &paragraph);
    }
  }
  for (FlowRun& run : paragraph.runs) {
    std::replace(run.text.begin(), run.text.end(), '\n', ' ');
    std::replace(run.text.begin(), run.text.end(), '\f', ' ');
  }
  return paragraph;
}

// Content controls, custom XML, insertions and moved-to text are walked through for their blocks;
// any other body child, the final w:sectPr among them, adds nothing.
void BlocksFlow(xmlNode* container, const RunStyle& base, FlowDocument* flow) {
  for (xmlNode* child = container->children; child; child = child->next) {
    if (IsW(child, "p")) {
      // A paragraph's text boxes come before its own text: a box stands
      // apart from the paragraph's lines, and one anchored there (an
      // address window) is read first.
      std::vector<xmlNode*> boxes;
      FlowParagraph paragraph = ParagraphFlow(child, base, &boxes);
      for (xmlNode* box : boxes) BlocksFlow(box, base, flow);
      flow->paragraphs.push_back(std::move(paragraph));
    } else if (IsW(child, "tbl")) {
      for (xmlNode* row = child->children; row; row = row->next) {
        if (IsW(row, "tr")) flow->paragraphs.push_back(RowFlow(row, base));
      }
    } else if (IsW(child, "sdt")) {
      if (xmlNode* content = FirstW(child, "sdtContent")) BlocksFlow(content, base, flow);
    } else if (IsW(child, "customXml") || IsW(child, "ins") || IsW(child, "moveTo")) {
      BlocksFlow(child, base, flow);
    }
  }
}

// Twentieths of a point: 12240 gives 612 pt. A value not above 0, at least 126720, or not a number
// keeps the fallback.
double Twips(const xmlNode* node, const char* name, double fallback) {
  const std::string value = Attribute(node, kW, name);
  if (value.empty()) return fallback;
  const double twips = std::atof(value.c_str());
  return twips > 0 && twips < 31680 * 4 ? twips / 20 : fallback;
}

// ---- a new document ----------------------------------------------------------

constexpr const char* kBlankContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "</Types>";

constexpr const char* kBlankPackageRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

constexpr const char* kBlankDocumentRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
    "</Relationships>";

// A US Letter page of 12240 × 15840 twips (612 × 792 pt) with 1440-twip, one-inch margins, and one
// empty paragraph to type into.
constexpr const char* kBlankDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body><w:p/>"
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
    "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"
    "</w:body></w:document>";

// w:sz 24 makes the default text 12 pt, which DefaultTextSize reads.
constexpr const char* kBlankStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault/></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

constexpr const char* kBlankSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"
    "</w:settings>";

}  // namespace

// ---- the document ------------------------------------------------------------

struct WordDocument::Rep {
  // The package keeps every part as it was read or built. Its copies of the document and settings
  // parts, and of the settings part's relationships, are stale: Parts and Write replace them with
  // dumps of the trees below.
  Package package;
  // These defaults hold for Blank; Read replaces them with the targets of the package's and the
  // document's relationships when it finds them.
  std::string documentPart = "word/document.xml";
  std::string settingsPart = "word/settings.xml";
  XmlDoc document;
  XmlDoc settings;          // null while the package has no settings part
  XmlDoc settingsRelations;  // null while the settings part has no relationships
  bool settingsAdded = false;  // the settings part is new: the package must learn of it

  xmlNode* Body() const { return FirstW(xmlDocGetRootElement(document.get()), "body"); }

  // The body's own section properties (its last child), or null.
  xmlNode* FinalSection() const {
    // Text and comment nodes after the last element are passed over, so the marker comment
    // WriteMerge puts before the section does not hide it.
    xmlNode* last = xmlGetLastChild(Body());
    while (last && last->type != XML_ELEMENT_NODE) last = last->prev;
    return IsW(last, "sectPr") ? last : nullptr;
  }

  xmlNode* MailMerge() const {
    return settings ? FirstW(xmlDocGetRootElement(settings.get()), "mailMerge") : nullptr;
  }

  // When the package has no settings part, one is made from the blank settings, and settingsAdded
  // tells Parts to register it. A new w:mailMerge starts with mainDocumentType formLetters, so
  // MainDocumentType reads it as 0.
  xmlNode* EnsureMailMerge() {
    if (!settings) {
      settings = ParseXml(kBlankSettings);
      if (!settings) throw std::bad_alloc();
      settingsAdded = true;
    }
    if (xmlNode* existing = MailMerge()) return existing;
    xmlNode* mailMerge = NewW(settings.get(), "mailMerge");
    PlaceInSequence(xmlDocGetRootElement(settings.get()), mailMerge, kSettingsSequence, "mailMerge");
    xmlNode* type = NewWWithVal(settings.get(), "mainDocumentType", "formLetters");
    xmlAddChild(mailMerge, type);
    return mailMerge;
  }

  void SetMailMergeChild(std::string_view name, const std::string& value) {
    xmlNode* mailMerge = EnsureMailMerge();
    // An existing child is updated in place; otherwise a new one is placed where
    // kMailMergeSequence puts it.
    if (xmlNode* existing = FirstW(mailMerge, name)) {
      SetWAttribute(existing, "val", value);
      return;
    }
    PlaceInSequence(mailMerge, NewWWithVal(settings.get(), std::string(name).c_str(), value), kMailMergeSequence,
                    name);
  }

  // Only mailMergeSource relationships go; any other relationships of the settings part stay.
  void RemoveMailMergeSources() {
    if (!settingsRelations) return;
    xmlNode* root = xmlDocGetRootElement(settingsRelations.get());
    for (xmlNode* node = root->children; node;) {
      xmlNode* next = node->next;
      if (Is(node, kPackageRelationships, "Relationship") &&
          Attribute(node, nullptr, "Type") == kRelMailMergeSource) {
        Remove(node);
      }
      node = next;
    }
  }

  // A merge's document: a copy of this one whose body holds only its own
  // section properties, which the records go before.
  std::unique_ptr<Rep> MergeFrame() const {
    // Deep copies let the merge edit its own trees while this document stays unchanged. The copied
    // package still holds the old document part, which the dump of the frame's tree replaces when
    // it is written.
    auto rep = std::make_unique<Rep>();
    rep->package = package;
    rep->documentPart = documentPart;
    rep->settingsPart = settingsPart;
    rep->settingsAdded = settingsAdded;
    rep->document = XmlDoc(xmlCopyDoc(document.get(), 1));
    if (settings) rep->settings = XmlDoc(xmlCopyDoc(settings.get(), 1));
    if (settingsRelations) rep->settingsRelations = XmlDoc(xmlCopyDoc(settingsRelations.get(), 1));
    if (!rep->document || (settings && !rep->settings) || (settingsRelations && !rep->settingsRelations)) {
      throw std::bad_alloc();
    }

    xmlDoc* doc = rep->document.get();
    xmlNode* body = rep->Body();
    xmlNode* finalSection = rep->FinalSection();
    // Everything but the final section is removed, so records inserted before that section form
    // the whole body.
    for (xmlNode* child = body->children; child;) {
      xmlNode* next = child->next;
      if (child != finalSection) Remove(child);
      child = next;
    }
    if (!finalSection) {
      finalSection = NewW(doc, "sectPr");
      xmlAddChild(body, finalSection);
    }
    // Records start on a new page even where the document's section ran on.
    if (xmlNode* type = FirstW(finalSection, "type")) {
      const std::string value = WVal(type);
      if (value == "continuous" || value == "nextColumn") SetWAttribute(type, "val", "nextPage");
    }
    return rep;
  }

  // Adds record `r`'s copy of `blocks` (the main document's) to the frame
  // before its final section; `endsSection`: the copy ends with a section of
  // its own, so that the next record starts on a new page.  Sets *copies to
  // the blocks added (some may be null: paragraphs left out).  Returns false
  // with *error set when the record makes more text than a letter holds.
  bool AppendRecord(const std::vector<xmlNode*>& blocks, const DataSource& data, std::size_t r,
                    bool suppressBlankLines, bool endsSection, std::vector<xmlNode*>* copies, std::string* error) {
    Rep& frame = *this;
    xmlDoc* doc = frame.document.get();
    xmlNode* body = frame.Body();
    xmlNode* finalSection = frame.FinalSection();
    // Requires FieldIndex to find every field's name, which callers ensure through MissingField
    // before the first record; otherwise `index` would not be a column of the record.
    const std::vector<std::string>& record = data.records[r];
    copies->clear();
    // The blocks come from the main document's tree and are cloned across documents into this
    // frame, each just before the final section.
    for (xmlNode* block : blocks) {
      xmlNode* copy = CloneFor(block, body);
      xmlAddPrevSibling(finalSection, copy);
      copies->push_back(copy);
    }

    struct Tally {
      int fields = 0;
      int filled = 0;
    };
    // Per paragraph holding fields: how many fields it has and how many of them came out
    // non-empty, for blank-line suppression. A field inside a text box is counted for the box's
    // own paragraph.
    std::map<xmlNode*, Tally> tallies;
    for (const FieldSite& site : FieldsUnder(*copies)) {
      const auto index = static_cast<std::size_t>(data.FieldIndex(site.field.name));
      const std::string text = MergeFieldText(site.field, record[index]);
      Tally& tally = tallies[ParagraphOf(site.simple ? site.simple : site.begin)];
      ++tally.fields;
      tally.filled += !text.empty();
      ReplaceField(site, text);
    }
    // A paragraph is removed only when it held a field, every one of its fields came out empty, it
    // now shows nothing, and it is not the only paragraph of its cell or box. So "{Address2}" with
    // an empty Address2 goes, while "Dear {Name}" stays because "Dear" shows.
    if (suppressBlankLines) {
      for (const auto& [paragraph, tally] : tallies) {
        if (!paragraph || tally.filled > 0 || !ShowsNothing(paragraph) || IsOnlyParagraphOfItsCellOrBox(paragraph)) continue;
        // The removed paragraph's slot in *copies becomes null, so callers skip it instead of
        // reaching freed memory.
        std::replace(copies->begin(), copies->end(), paragraph, static_cast<xmlNode*>(nullptr));
        Remove(paragraph);
      }
    }
    std::size_t produced = 0;
    // Bytes of UTF-8 text are counted, not characters. The check comes after the record is in the
    // frame, and on failure callers drop the whole result.
    for (xmlNode* copy : *copies) produced += copy ? Content(copy).size() : 0;
    if (produced > kMaxRecordText) {
      *error = "Record " + std::to_string(r + 1) + " of the data source makes more than " +
               std::to_string(kMaxRecordText / 1000000) + " million characters of text: nothing was merged.";
      return false;
    }

    // The last record needs no section of its own, because the body's final section follows it.
    if (!endsSection) return true;  // the body's own section ends the last record
    xmlNode* end = nullptr;
    // Takes the last block still present. When it is missing or is not a paragraph, such as a
    // table, a new empty paragraph is added to carry the section.
    for (auto it = copies->rbegin(); it != copies->rend() && !end; ++it) end = *it;
    if (!IsW(end, "p")) {
      end = NewW(doc, "p");
      xmlAddPrevSibling(finalSection, end);
      copies->push_back(end);
    }
    // w:pPr must come first in a paragraph, so a new one goes before any existing children.
    xmlNode* properties = FirstW(end, "pPr");
    if (!properties) {
      properties = NewW(doc, "pPr");
      if (end->children) xmlAddPrevSibling(end->children, properties);
      else xmlAddChild(end, properties);
    }
    xmlNode* section = CloneFor(finalSection, properties);
    // The copy of the body's section goes before w:pPrChange, which keeps that element last among
    // the paragraph properties.
    if (xmlNode* change = FirstW(properties, "pPrChange")) xmlAddPrevSibling(change, section);
    else xmlAddChild(properties, section);
    return true;
  }

  // The package as it is to be written, but for the document part: the
  // settings part and its relationships as they now stand.
  Package Parts() const {
    // Returns a copy. The document part is left to the caller, since Write dumps it from the tree
    // and WriteMerge streams it from a file.
    Package out = package;
    if (settings) {
      out.Put(settingsPart, DumpXml(settings.get()));
      if (settingsAdded) RegisterSettingsPart(&out);
      const std::string relationsPart = RelationshipsPartOf(settingsPart);
      const xmlNode* root = settingsRelations ? xmlDocGetRootElement(settingsRelations.get()) : nullptr;
      bool any = false;
      for (const xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
        any |= node->type == XML_ELEMENT_NODE;
      }
      // A relationships part with no element left is removed instead of written out empty.
      if (any) out.Put(relationsPart, DumpXml(settingsRelations.get()));
      else out.Remove(relationsPart);
    }
    return out;
  }

  // Tells the package about a settings part it did not have: its content
  // type and the document's relationship to it.
  void RegisterSettingsPart(Package* out) const {
    // Content types that are missing or cannot be parsed are left as they are. Otherwise a "rels"
    // default is added when none exists, plus an Override for the settings part.
    XmlDoc types;
    if (const std::string* part = out->Find("[Content_Types].xml")) types = ParseXml(*part);
    if (types && xmlDocGetRootElement(types.get())) {
      xmlNode* root = xmlDocGetRootElement(types.get());
      bool hasRelsDefault = false;
      for (xmlNode* node = root->children; node; node = node->next) {
        hasRelsDefault |= Is(node, kContentTypes, "Default") &&
                          EqualIgnoringAsciiCase(Attribute(node, nullptr, "Extension"), "rels");
      }
      const auto add = [&](const char* element, const char* key, const std::string& value, const char* type) {
        xmlNode* node = xmlNewDocNode(types.get(), root->ns, X(element), nullptr);
        xmlSetProp(node, X(key), X(value.c_str()));
        xmlSetProp(node, X("ContentType"), X(type));
        xmlAddChild(root, node);
      };
      if (!hasRelsDefault) add("Default", "Extension", "rels", kTypeRelationships);
      add("Override", "PartName", "/" + settingsPart, kTypeSettings);
      out->Put("[Content_Types].xml", DumpXml(types.get()));
    }
    const std::string relationsPart = RelationshipsPartOf(documentPart);
    XmlDoc relations;
    if (const std::string* part = out->Find(relationsPart)) relations = ParseXml(*part);
    if (!relations || !xmlDocGetRootElement(relations.get())) relations = EmptyRelationships();
    // The relationship's target is relative to the document's folder: "word/settings.xml" beside
    // "word/document.xml" becomes "settings.xml".
    const std::string folder = FolderOfPart(documentPart);
    AddRelationship(relations.get(), NewRelationshipId(relations.get()), kRelSettings,
                    folder.empty() ? settingsPart : settingsPart.substr(folder.size() + 1), false);
    out->Put(relationsPart, DumpXml(relations.get()));
  }

  double DefaultTextSize() const {
    // The styles part is the target of the document's styles relationship, else "styles.xml"
    // beside the document part.
    std::string stylesPart = ResolveTarget(documentPart, "styles.xml");
    const std::string* relations = package.Find(RelationshipsPartOf(documentPart));
    if (relations) {
      XmlDoc parsed = ParseXml(*relations);
      if (parsed && xmlDocGetRootElement(parsed.get())) {
        const std::string target = RelationshipTarget(parsed.get(), kRelStyles);
        if (!target.empty()) stylesPart = ResolveTarget(documentPart, target);
      }
    }
    const std::string* styles = package.Find(stylesPart);
    if (!styles) return 10;  // the file format's default
    XmlDoc parsed = ParseXml(*styles);
    xmlNode* root = parsed ? xmlDocGetRootElement(parsed.get()) : nullptr;
    xmlNode* defaults = FirstW(FirstW(FirstW(root, "docDefaults"), "rPrDefault"), "rPr");
    // Missing or unparsable defaults leave StyleOf with RunStyle's 10 pt; the blank document's
    // styles give 12.
    return StyleOf(defaults, RunStyle{}).size;
  }
};

WordDocument::WordDocument(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}
WordDocument::~WordDocument() = default;

// Parts and trees come from the same texts, so the package's copies agree with the trees. Settings
// exist, so settingsAdded stays false, and there are no settings relationships yet.
std::unique_ptr<WordDocument> WordDocument::Blank() {
  auto rep = std::make_unique<Rep>();
  rep->package.Put("[Content_Types].xml", kBlankContentTypes);
  rep->package.Put("_rels/.rels", kBlankPackageRelationships);
  rep->package.Put("word/document.xml", kBlankDocument);
  rep->package.Put("word/_rels/document.xml.rels", kBlankDocumentRelationships);
  rep->package.Put("word/styles.xml", kBlankStyles);
  rep->package.Put("word/settings.xml", kBlankSettings);
  rep->document = ParseXml(kBlankDocument);
  rep->settings = ParseXml(kBlankSettings);
  if (!rep->document || !rep->settings) throw std::bad_alloc();
  return std::unique_ptr<WordDocument>(new WordDocument(std::move(rep)));
}

std::unique_ptr<WordDocument> WordDocument::Read(std::string_view bytes, std::string* error) {
  auto rep = std::make_unique<Rep>();
  if (std::string problem = Package::Read(bytes, &rep->package); !problem.empty()) {
    *error = problem;
    return nullptr;
  }
  // Returns null for a part that is missing, that does not parse, or that has no root element.
  const auto parse = [&](const std::string& part) -> XmlDoc {
    const std::string* data = rep->package.Find(part);
    if (!data) return nullptr;
    XmlDoc doc = ParseXml(*data);
    return doc && xmlDocGetRootElement(doc.get()) ? std::move(doc) : nullptr;
  };
  // The officeDocument relationship names the main part, resolved from the package root; without
  // one, "word/document.xml" is assumed.
  if (XmlDoc relations = parse("_rels/.rels")) {
    const std::string target = RelationshipTarget(relations.get(), kRelOfficeDocument);
    if (!target.empty()) rep->documentPart = ResolveTarget("", target);
  }
  rep->document = parse(rep->documentPart);
  if (!rep->document || !Is(xmlDocGetRootElement(rep->document.get()), kW, "document") || !rep->Body()) {
    *error = "it is not a word-processing document";
    return nullptr;
  }
  rep->settingsPart = ResolveTarget(rep->documentPart, "settings.xml");
  if (XmlDoc relations = parse(RelationshipsPartOf(rep->documentPart))) {
    const std::string target = RelationshipTarget(relations.get(), kRelSettings);
    if (!target.empty()) rep->settingsPart = ResolveTarget(rep->documentPart, target);
  }
  // A package without a settings part is accepted and gets one on the first mail-merge edit; a
  // settings part that is present but damaged refuses the whole document.
  if (rep->package.Find(rep->settingsPart)) {
    rep->settings = parse(rep->settingsPart);
    if (!rep->settings || !Is(xmlDocGetRootElement(rep->settings.get()), kW, "settings")) {
      *error = "its settings are damaged";
      return nullptr;
    }
    rep->settingsRelations = parse(RelationshipsPartOf(rep->settingsPart));
  }
  rep->settingsAdded = !rep->settings;
  return std::unique_ptr<WordDocument>(new WordDocument(std::move(rep)));
}

std::string WordDocument::Write(std::string* bytes) const {
  Package out = rep_->Parts();
  // The document part is put last, so it replaces the stale copy that Parts carried over from the
  // package.
  out.Put(rep_->documentPart, DumpXml(rep_->document.get()));
  if (std::string error = out.Write(bytes); !error.empty()) return "The document could not be written: " + error;
  return {};
}

int WordDocument::MainDocumentType() const {
  xmlNode* mailMerge = rep_->MailMerge();
  // -1 means the document is not a main document: it has no w:mailMerge.
  if (!mailMerge) return -1;
  const std::string type = WVal(FirstW(mailMerge, "mainDocumentType"));
  for (const auto& [name, value] : kMainDocumentTypes) {
    if (type == name) return value;
  }
  // An unknown or missing mainDocumentType value reads as 0, form letters.
  return 0;
}

void WordDocument::SetMainDocumentType(int type) {
  // Any negative number turns the document back into an ordinary one: the w:mailMerge and its
  // data-source relationships are removed.
  if (type < 0) {
    if (xmlNode* mailMerge = rep_->MailMerge()) Remove(mailMerge);
    rep_->RemoveMailMergeSources();
    return;
  }
  // A number not in kMainDocumentTypes changes nothing. A known one may create the settings part
  // and w:mailMerge through EnsureMailMerge.
  for (const auto& [name, value] : kMainDocumentTypes) {
    if (value == type) rep_->SetMailMergeChild("mainDocumentType", std::string(name));
  }
}

std::string WordDocument::DataSourceName() const {
  xmlNode* mailMerge = rep_->MailMerge();
  if (!mailMerge) return {};
  // The data-source relationship named by w:dataSource's r:id is preferred; the file named in
  // w:query serves when there is none.
  if (xmlNode* source = FirstW(mailMerge, "dataSource"); source && rep_->settingsRelations) {
    const std::string id = Attribute(source, kR, "id");
    for (xmlNode* node = xmlDocGetRootElement(rep_->settingsRelations.get())->children; node; node = node->next) {
      if (Is(node, kPackageRelationships, "Relationship") && Attribute(node, nullptr, "Id") == id) {
        return PathOfTarget(Attribute(node, nullptr, "Target"));
      }
    }
  }
  if (xmlNode* query = FirstW(mailMerge, "query")) return PathOfQuery(WVal(query));
  return {};
}

void WordDocument::AttachDataSource(const std::string& path) {
  xmlNode* mailMerge = rep_->EnsureMailMerge();
  // Every element naming an earlier source is removed, along with its relationships, so the
  // document ends up with exactly one data source.
  for (std::string_view stale : {"linkToQuery", "dataType", "connectString", "query", "dataSource", "headerSource",
                                 "odso"}) {
    while (xmlNode* node = FirstW(mailMerge, stale)) Remove(node);
  }
  rep_->RemoveMailMergeSources();
  if (!rep_->settingsRelations) {
    rep_->settingsRelations = EmptyRelationships();
    if (!rep_->settingsRelations) throw std::bad_alloc();
  }
  const std::string id = NewRelationshipId(rep_->settingsRelations.get());
  AddRelationship(rep_->settingsRelations.get(), id, kRelMailMergeSource, FileUrl(path), true);

  xmlDoc* settings = rep_->settings.get();
  PlaceInSequence(mailMerge, NewW(settings, "linkToQuery"), kMailMergeSequence, "linkToQuery");
  PlaceInSequence(mailMerge, NewWWithVal(settings, "dataType", "textFile"), kMailMergeSequence, "dataType");
  PlaceInSequence(mailMerge, NewWWithVal(settings, "connectString", ""), kMailMergeSequence, "connectString");
  PlaceInSequence(mailMerge, NewWWithVal(settings, "query", "SELECT * FROM " + path), kMailMergeSequence, "query");
  xmlNode* source = NewW(settings, "dataSource");
  if (!xmlSetNsProp(source, NamespaceOf(settings, kR, "r"), X("id"), X(id.c_str()))) throw std::bad_alloc();
  PlaceInSequence(mailMerge, source, kMailMergeSequence, "dataSource");
}

void WordDocument::SetDestination(int destination) {
  // Nothing changes on a document that is not a main document or for a number outside
  // kDestinations.
  if (!rep_->MailMerge() || destination < 0 || destination >= static_cast<int>(std::size(kDestinations))) return;
  rep_->SetMailMergeChild("destination", std::string(kDestinations[destination]));
}

std::vector<MergeField> WordDocument::MergeFields() const {
  std::vector<xmlNode*> blocks;
  // The whole body is searched, final section included, in document order.
  for (xmlNode* child = rep_->Body()->children; child; child = child->next) blocks.push_back(child);
  std::vector<MergeField> fields;
  for (FieldSite& site : FieldsUnder(blocks)) fields.push_back(std::move(site.field));
  return fields;
}

void WordDocument::TypeText(std::string_view text, bool bold, bool italic) {
  xmlDoc* doc = rep_->document.get();
  xmlNode* body = rep_->Body();
  xmlNode* paragraph = nullptr;
  // Text goes to the body's last paragraph even when a table follows it; when the body has none,
  // one is added and the call repeats, finding it the second time.
  for (xmlNode* child = xmlGetLastChild(body); child && !paragraph; child = child->prev) {
    if (IsW(child, "p")) paragraph = child;
  }
  if (!paragraph) {
    TypeParagraph();
    return TypeText(text, bold, italic);
  }
  // The empty run at the paragraph's end marks where InsertTextRun puts the text; it and the
  // temporary formatting are removed afterwards.
  xmlNode* anchor = NewW(doc, "r");  // a place holder to insert before
  xmlAddChild(paragraph, anchor);
  xmlNode* format = nullptr;
  if (bold || italic) {
    format = NewW(doc, "rPr");
    xmlAddChild(paragraph, format);  // in the tree while copied, so it carries no declarations
    if (bold) xmlAddChild(format, NewW(doc, "b"));
    if (italic) xmlAddChild(format, NewW(doc, "i"));
  }
  InsertTextRun(anchor, format, text);
  Remove(anchor);
  if (format) Remove(format);
}

void WordDocument::TypeParagraph() {
  xmlNode* paragraph = NewW(rep_->document.get(), "p");
  // The paragraph goes before the final section, which must stay the body's last child.
  if (xmlNode* section = rep_->FinalSection()) xmlAddPrevSibling(section, paragraph);
  else xmlAddChild(rep_->Body(), paragraph);
}

namespace {

// The body's blocks that each record copies: all but its own final section.
std::vector<xmlNode*> RecordBlocks(xmlNode* body, xmlNode* finalSection) {
  std::vector<xmlNode*> blocks;
  for (xmlNode* child = body->children; child; child = child->next) {
    // Only element children are copied; text or comments between blocks are not.
    if (child != finalSection && child->type == XML_ELEMENT_NODE) blocks.push_back(child);
  }
  return blocks;
}

// The refusal of a merge whose main document has a merge field that names
// no field of `data`; empty when every field is there.
std::string MissingField(const std::vector<MergeField>& fields, const DataSource& data) {
  // Reports the first field, in document order, whose name is blank or unknown to the data source.
  for (const MergeField& field : fields) {
    // A nameless field is refused before the headings are asked: a column
    // with an empty heading must not answer for it.
    if (field.name.find_first_not_of(" \t") == std::string::npos) {
      return "A merge field of the main document names no field.";
    }
    if (data.FieldIndex(field.name) >= 0) continue;
    return "The main document's merge field \"" + field.name + "\" is not a field of the data source.";
  }
  return {};
}

// Copies of one body would repeat bookmark names and drawing ids, which
// must be unique in a document: bookmarks go, and drawings are numbered on
// from *drawingId.
void MakeNamesUnique(xmlNode* node, int* drawingId) {
  // Bookmarks are removed rather than renamed. Each wp:docPr id is replaced by *drawingId + 1,
  // *drawingId + 2 and so on, in document order, and the counter is left at the last one.
  std::vector<xmlNode*> found;
  CollectElements(node, kW, "bookmarkStart", &found);
  CollectElements(node, kW, "bookmarkEnd", &found);
  // The bookmarks are collected first and removed after, so the search never walks into freed
  // nodes.
  for (xmlNode* bookmark : found) Remove(bookmark);
  found.clear();
  CollectElements(node, kDrawing, "docPr", &found);
  for (xmlNode* drawing : found) xmlSetProp(drawing, X("id"), X(std::to_string(++*drawingId).c_str()));
}

}  // namespace

std::unique_ptr<WordDocument> WordDocument::Merge(const DataSource& data, std::size_t first, std::size_t last,
                                                  bool suppressBlankLines, std::string* error) const {
  // The merge is refused before anything is copied when the main document has a field the data
  // source lacks.
  if (*error = MissingField(MergeFields(), data); !error->empty()) return nullptr;
  std::unique_ptr<Rep> rep = rep_->MergeFrame();
  const std::vector<xmlNode*> blocks = RecordBlocks(rep_->Body(), rep_->FinalSection());
  // Example: with 5 records, first = 1 and last = 100 give stop = 4, so the second through fifth
  // records are merged. When there are no records, or first is past stop, only the frame's final
  // section is left.
  const std::size_t stop = data.records.empty() ? 0 : std::min(last, data.records.size() - 1);
  std::vector<xmlNode*> copies;
  for (std::size_t r = first; !data.records.empty() && r <= stop; ++r) {
    // Every record but the last ends with a copy of the section, so each starts on a new page.
    if (!rep->AppendRecord(blocks, data, r, suppressBlankLines, r != stop, &copies, error)) return nullptr;
  }
  int drawingId = 0;
  MakeNamesUnique(rep->Body(), &drawingId);

  auto merged = std::unique_ptr<WordDocument>(new WordDocument(std::move(rep)));
  // The merged result is an ordinary document: its mail-merge settings and data-source
  // relationships are removed.
  merged->SetMainDocumentType(-1);
  return merged;
}

// Produces the same package as Merge, written to `path`. Each record's blocks are dumped to a
// temporary file and then removed from the frame, so memory holds one record at a time. *refused
// tells a merge refused for its fields or size from a failure to write.
std::string WordDocument::WriteMerge(const DataSource& data, std::size_t first, std::size_t last,
                                     bool suppressBlankLines, const std::string& path, bool* refused) const {
  *refused = false;
  std::string error = MissingField(MergeFields(), data);
  if (!error.empty()) {
    *refused = true;
    return error;
  }
  std::unique_ptr<Rep> frameRep = rep_->MergeFrame();
  // `frame` refers to the Rep that `framed` now owns, so `framed` must outlive every use of
  // `frame` below.
  Rep& frame = *frameRep;
  WordDocument framed(std::move(frameRep));
  framed.SetMainDocumentType(-1);
  // The blocks are taken from the main document's own tree and cloned into the frame record by
  // record.
  const std::vector<xmlNode*> blocks = RecordBlocks(rep_->Body(), rep_->FinalSection());

  // The document part is the frame's text with the records' in the place
  // of a marker before the final section; it is written to an unnamed
  // temporary file, each record's blocks as they are made, and the archive
  // takes the part from there.
  static constexpr std::string_view kMarker = "<!--qx-merged-records-->";
  // The frame is dumped once with the marker comment before its final section. The text up to the
  // marker is written first, then the records, then the rest; the marker is removed from the tree
  // at once so that no record lands after it.
  xmlNode* marker = xmlNewDocComment(frame.document.get(), X("qx-merged-records"));
  if (!marker) throw std::bad_alloc();
  xmlAddPrevSibling(frame.FinalSection(), marker);
  const std::string text = DumpXml(frame.document.get());
  Remove(marker);
  const std::size_t at = text.rfind(kMarker);
  if (at == std::string::npos) return "The merged document could not be written: its text could not be made.";

  std::FILE* part = std::tmpfile();
  if (!part) return std::string("No temporary file could be made for the merged document: ") + std::strerror(errno);
  xmlOutputBuffer* out = xmlOutputBufferCreateFile(part, xmlFindCharEncodingHandler("UTF-8"));
  if (!out) {
    std::fclose(part);
    throw std::bad_alloc();
  }
  xmlOutputBufferWrite(out, static_cast<int>(at), text.data());
  const std::size_t stop = std::min(last, data.records.size() - 1);
  std::vector<xmlNode*> copies;
  int drawingId = 0;
  for (std::size_t r = first; r <= stop && error.empty(); ++r) {
    if (!frame.AppendRecord(blocks, data, r, suppressBlankLines, r != stop, &copies, &error)) {
      *refused = true;
      break;
    }
    // Bookmarks standing directly in the body are removed here, since MakeNamesUnique searches
    // only below a block. `drawingId` runs on across records, so drawing ids stay unique in the
    // whole part.
    for (xmlNode* copy : copies) {
      if (!copy) continue;
      if (IsW(copy, "bookmarkStart") || IsW(copy, "bookmarkEnd")) {
        Remove(copy);
        continue;
      }
      MakeNamesUnique(copy, &drawingId);
      // Each block is written without indentation and then removed, so the frame holds only its
      // final section between records.
      xmlNodeDumpOutput(out, frame.document.get(), copy, 0, 0, "UTF-8");
      Remove(copy);
    }
    // libxml2's error flag is checked after each record, so a failed write stops the loop at once.
    if (out->error != 0) error = "The merged document could not be written: " + std::string(std::strerror(errno));
  }
  if (error.empty()) {
    const std::string_view rest = std::string_view(text).substr(at + kMarker.size());
    xmlOutputBufferWrite(out, static_cast<int>(rest.size()), rest.data());
  }
  // Closing flushes what libxml2 still buffers. On any failure the temporary file is closed, which
  // also deletes it, and the first error is returned.
  const bool written = xmlOutputBufferClose(out) >= 0 && error.empty();
  if (!error.empty() || !written || std::fflush(part) != 0 || std::ferror(part)) {
    std::fclose(part);
    return error.empty() ? "The merged document could not be written: " + std::string(std::strerror(errno)) : error;
  }
  // Rewound so that the document part is read from its start. Parts supplies the frame's settings,
  // from which the main-document setting was removed.
  std::rewind(part);
  if (std::string problem = frame.Parts().WriteFile(path, frame.documentPart, part); !problem.empty()) {
    return "The document could not be written: " + problem;
  }
  return {};
}

FlowDocument WordDocument::Flow() const {
  FlowDocument flow;
  RunStyle base;
  // Text without a size of its own takes the default of the styles part.
  base.size = rep_->DefaultTextSize();
  BlocksFlow(rep_->Body(), base, &flow);
  // Page size and margins come from the body's final section, converted from twips to points;
  // values that are missing or out of range keep the FlowDocument page's own.
  if (xmlNode* section = rep_->FinalSection()) {
    if (xmlNode* size = FirstW(section, "pgSz")) {
      flow.page.width = Twips(size, "w", flow.page.width);
      flow.page.height = Twips(size, "h", flow.page.height);
    }
    if (xmlNode* margins = FirstW(section, "pgMar")) {
      flow.page.left = Twips(margins, "left", flow.page.left);
      flow.page.right = Twips(margins, "right", flow.page.right);
      flow.page.top = Twips(margins, "top", flow.page.top);
      flow.page.bottom = Twips(margins, "bottom", flow.page.bottom);
    }
  }
  // Margins that leave no room for text are ignored.
  if (flow.page.left + flow.page.right > flow.page.width - 72) flow.page.left = flow.page.right = 36;
  // Example: a 612-pt-wide page with left and right margins of 300 pt each leaves less than 72 pt
  // for text, so both margins become 36 pt.
  if (flow.page.top + flow.page.bottom > flow.page.height - 72) flow.page.top = flow.page.bottom = 36;
  return flow;
}

}  // namespace qx::automation::wordprocessor
