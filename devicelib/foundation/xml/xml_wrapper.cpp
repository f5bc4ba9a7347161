/*
 * Holds settings in two forms, a libxml2 document and a tree of elements, and converts between
 * them. Loading parses the document, checks its root name and builds the tree from it node by
 * node; saving the tree builds a fresh document, writes it and can then parse the result to
 * replace the held one. A second route patches the held document in place from an element and
 * writes that document itself. The two forms are not kept in step automatically, so the caller
 * must pick the save that matches what was changed. Failed checks leave their number in
 * lastError_.
 */
#include "foundation/xml/xml_wrapper.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

#include "foundation/fs/library_files.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"

namespace {

const xmlChar* X(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

std::string U8(const std::u16string& s) {
  return WStrToUtf8(s);
}

// The pointer lives only as long as the string. Passing a temporary is fine inside one call
// because libxml2 copies names and values.
const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::u16string Wide(const xmlChar* s) {
  return s ? Utf8ToWStr(reinterpret_cast<const char*>(s)) : std::u16string();
}

// Accepts a null node and answers false, so callers can test links without a check of their own.
bool IsElementNamed(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// The value of an attribute as a wide text.
std::u16string Attribute(xmlNode* node, const char* name) {
  // xmlGetProp returns an allocated copy that must go back through xmlFree, or null when the
  // attribute is missing, which reads as an empty text.
  xmlChar* value = xmlGetProp(node, X(name));
  std::u16string text = Wide(value);
  if (value) xmlFree(value);
  return text;
}

// Sets a text node's or an attribute's text only when it differs.
void SetTextIfDifferent(xmlNode* textNode, const std::string& value) {
  if (!textNode) return;
  xmlChar* old = xmlNodeGetContent(textNode);
  const bool same = old && value == reinterpret_cast<const char*>(old);
  if (old) xmlFree(old);
  // Setting content on a text node takes the characters as they are; on an element it would read
  // '&' as the start of an entity.
  if (!same) xmlNodeSetContent(textNode, X(value));
}

void SetAttributeIfDifferent(xmlNode* node, const char* name, const std::u16string& value) {
  const std::string v = U8(value);
  xmlChar* old = xmlGetProp(node, X(name));
  const bool same = old && v == reinterpret_cast<const char*>(old);
  if (old) xmlFree(old);
  // xmlSetProp also creates the attribute when it was missing, since old is then null and counts
  // as different.
  if (!same) xmlSetProp(node, X(name), X(v));
}

void WriteProperty(xmlNode* parent, const std::u16string& name, const std::u16string& value) {
  // xmlNewTextChild escapes special characters on output, so a value such as "a & b" survives. An
  // empty value is written without text, which AddComponents accepts on loading.
  xmlNode* p = xmlNewTextChild(parent, nullptr, X("p"), X(U8(value)));
  xmlNewProp(p, X("n"), X(U8(name)));
}

void WriteElement(xmlNode* parent, const IElem* element) {
  xmlNode* e = xmlNewTextChild(parent, nullptr, X("e"), nullptr);
  // The order matters: CheckElementNode demands "c" as the first attribute and "i" as the second.
  xmlNewProp(e, X("c"), X(U8(element->GetName())));
  xmlNewProp(e, X("i"), X(U8(element->GetId())));
  // Properties go before child elements because UpdateNode stops looking for them at the first
  // "e".
  if (const ElemProperties* props = element->GetProperties())
    for (const auto& [name, value] : *props) WriteProperty(e, name, value);
  std::vector<const IElem*> children;
  element->CollectChildren(children);
  for (const IElem* child : children) WriteElement(e, child);
}

// Documents are read whole as the library reads its own files (a regular file within the limit)
// and without network access (a document path is never a URL to fetch).
constexpr uint64_t kLargestDocument = uint64_t{16} << 20;

xmlDoc* ParseFile(const std::u16string& path) {
  // A "file://" address names the file after it, as libxml2 takes it.
  const std::u16string scheme = u"file://";
  const std::u16string file = path.compare(0, scheme.size(), scheme) == 0 ? path.substr(scheme.size()) : path;
  std::string bytes;
  if (ReadLibraryFile(file, kLargestDocument, bytes) != LibraryFileRead::kRead) return nullptr;
  // The original path is passed as the document's URL, which is where SaveTree and SaveDocument
  // later find their target.
  return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), U8(path).c_str(), nullptr,
                       XML_PARSE_NONET);
}

// The document whole into a new file that then takes path's place: the bytes written, or -1.
int SaveFile(const std::u16string& path, xmlDoc* doc) {
  xmlChar* memory = nullptr;
  int count = 0;
  // The last argument asks for indented output. libxml2 allocates the memory, so xmlFree must
  // release it.
  xmlDocDumpFormatMemory(doc, &memory, &count, 1);
  // A failed dump leaves memory null, and then no file is written.
  const bool ok = memory && count >= 0 &&
                  WriteFileWhole(path, std::string_view(reinterpret_cast<const char*>(memory),
                                                        static_cast<size_t>(count)));
  if (memory) xmlFree(memory);
  return ok ? count : -1;
}

xmlDoc* ParseMemory(const uint8_t* bytes, int32_t count) {
  if (!bytes || count <= 0) return nullptr;
  // No URL is given, so a document from memory has no place of its own to be saved to.
  return xmlReadMemory(reinterpret_cast<const char*>(bytes), count, nullptr, nullptr, XML_PARSE_NONET);
}

}  // namespace

// A failed load throws nothing; it leaves lastError_ set and no tree.
CXMLWrapper::CXMLWrapper(const std::u16string& path, const std::u16string& rootName) : rootName_(rootName) {
  OpenFile(path);
}

CXMLWrapper::CXMLWrapper(const uint8_t* bytes, int32_t count, const std::u16string& rootName)
    : rootName_(rootName) {
  // Changes a default of libxml2 itself, not of this object, so its effect reaches beyond this
  // wrapper.
  xmlKeepBlanksDefault(0);
  OpenMemory(bytes, count);
}

CXMLWrapper::CXMLWrapper(IElem* element, const std::u16string& rootName) : rootName_(rootName) {
  root_ = new CElem(u"", u"");
  // The caller's element is only borrowed: the wrapper owns the root above it and nothing below.
  ownership_ = kOwnsRootOnly;
  xmlKeepBlanksDefault(0);
  if (!element) {
    // With no element nothing is borrowed, so the whole tree belongs to the wrapper.
    ownership_ = kOwnsTree;
    root_->EnsureChildList();
  } else {
    root_->AddChild(element, false);
  }
}

CXMLWrapper::CXMLWrapper(const std::u16string& rootName) : rootName_(rootName) {
  root_ = new CElem(u"", u"");
  // BuildDocument refuses a root without a child list, so an empty tree needs one to be saved.
  root_->EnsureChildList();
  xmlKeepBlanksDefault(0);
}

CXMLWrapper::~CXMLWrapper() {
  if (document_) xmlFreeDoc(document_);
  if (ownership_ != kOwnsNothing && root_) {
    // Borrowed children must be detached first, or deleting the root would take the caller's
    // elements with it.
    if (ownership_ == kOwnsRootOnly) root_->ReleaseChildren();
    delete root_;
  }
}

void CXMLWrapper::OpenFile(const std::u16string& path) {
  document_ = ParseFile(path);
  if (BuildTree() != 0)
    DEVICELIB_LOG(kLogModuleXml, kLogError, "CXMLWrapper::apriDoc", u" Can't parse '%s'. ERROR=%d",
                  path.c_str(), lastError_);
}

void CXMLWrapper::OpenMemory(const uint8_t* bytes, int32_t count) {
  document_ = ParseMemory(bytes, count);
  if (BuildTree() != 0)
    DEVICELIB_LOG(kLogModuleXml, kLogError, "CXMLWrapper::apriDoc", u"Can't parse mem. ERROR=%d", lastError_);
}

// Sets 1 for no document, 2 for no root element and 3 for a root of another name. root_ is made
// only after these checks, so callers can test it for success.
int32_t CXMLWrapper::BuildTree() {
  if (!document_) return lastError_ = 1;
  xmlNode* top = xmlDocGetRootElement(document_);
  if (!top) return lastError_ = 2;
  if (xmlStrcmp(top->name, X(U8(rootName_))) != 0) return lastError_ = 3;
  root_ = new CElem(u"", u"");
  // The top element itself is neither "e" nor "p", so it adds nothing and its children land
  // directly on root_.
  for (xmlNode* node = top; node; node = node->next) ReadNode(node, root_);
  // Filling the tree is not a change by the user, so a loaded tree starts as unmodified.
  root_->ClearModified();
  return 0;
}

// Walks depth first. AddComponents returns the element that the node's children belong to: the new
// one for a valid "e", otherwise the current one. Children of a rejected "e" therefore join the
// nearest accepted element above it.
void CXMLWrapper::ReadNode(xmlNode* node, CElem* current) {
  current_ = current;
  CElem* inEffect = AddComponents(node, current);
  for (xmlNode* child = node->children; child; child = child->next) ReadNode(child, inEffect);
}

// Checks position as well as name, although XML gives attribute order no meaning. Codes 4 to 6
// concern the first attribute and 7 to 9 the second; further attributes are ignored.
bool CXMLWrapper::CheckElementNode(xmlNode* node) {
  xmlAttr* first = node->properties;
  if (!first) return (lastError_ = 4), false;
  if (first->type != XML_ATTRIBUTE_NODE) return (lastError_ = 5), false;
  if (xmlStrcmp(first->name, X("c")) != 0) return (lastError_ = 6), false;
  xmlAttr* second = first->next;
  if (!second) return (lastError_ = 7), false;
  if (second->type != XML_ATTRIBUTE_NODE) return (lastError_ = 8), false;
  if (xmlStrcmp(second->name, X("i")) != 0) return (lastError_ = 9), false;
  return true;
}

// Codes 10 to 12 concern the attribute "n" and 13 to 15 the value. 13 means no child node at all,
// which AddComponents treats as a valid empty value.
bool CXMLWrapper::CheckPropertyNode(xmlNode* node) {
  xmlAttr* first = node->properties;
  if (!first) return (lastError_ = 10), false;
  if (first->type != XML_ATTRIBUTE_NODE) return (lastError_ = 11), false;
  if (xmlStrcmp(first->name, X("n")) != 0) return (lastError_ = 12), false;
  xmlNode* value = node->children;
  if (!value) return (lastError_ = 13), false;
  if (!value->content) return (lastError_ = 14), false;
  // A value that starts with a line break is refused, which also catches the whitespace that
  // indentation puts before a nested node.
  if (value->content[0] == '\0' || value->content[0] == '\n') return (lastError_ = 15), false;
  return true;
}

CElem* CXMLWrapper::AddComponents(xmlNode* node, CElem* current) {
  // Text, comments and other non-elements add nothing and leave the current element as it is.
  if (node->type != XML_ELEMENT_NODE) return current;
  const char* const name = "CXMLWrapper::AddComponents";
  if (IsElementNamed(node, "e")) {
    if (!CheckElementNode(node)) {
      DEVICELIB_LOG(kLogModuleXml, kLogDebug, name,
                    u"Invalid VANTOR NODE in <%s> - invalid 'e' format node: <%s> - line: %ld",
                    GetDocumentPath().c_str(), Wide(node->name).c_str(), xmlGetLineNo(node));
      return current;
    }
    const std::u16string c = Attribute(node, "c"), i = Attribute(node, "i");
    IElem* child = current->AddChild(c.c_str(), i.c_str(), false);
    current_ = static_cast<CElem*>(child);
    return current_;
  }
  if (IsElementNamed(node, "p")) {
    if (CheckPropertyNode(node)) {
      const std::u16string n = Attribute(node, "n");
      current->PutProperty(n.c_str(), Wide(node->children->content).c_str(), false);
    } else if (lastError_ == 13) {
      current->PutProperty(Attribute(node, "n").c_str(), u"", false);
    } else {
      DEVICELIB_LOG(
          kLogModuleXml, kLogDebug, name,
          u"Invalid VANTOR PROP in <%s> - invalid 'p' format or value is empty: <%s> - line: %ld - error=%d",
          GetDocumentPath().c_str(), Wide(node->name).c_str(), xmlGetLineNo(node), lastError_);
    }
    return current;
  }
  // Unknown elements directly under root_ pass silently, as the document's own top element comes
  // through here too. Deeper ones are logged, and their children are still read.
  if (current != root_)
    DEVICELIB_LOG(kLogModuleXml, kLogDebug, name,
                  u"Invalid VANTOR NODE in <%s> - prop node: <%s> - line: %ld", GetDocumentPath().c_str(),
                  Wide(node->name).c_str(), xmlGetLineNo(node));
  return current;
}

// Builds a new document that the caller must free, and leaves document_ alone. Null means that
// there is no tree or no child list.
xmlDoc* CXMLWrapper::BuildDocument() const {
  if (!root_ || !root_->HasChildList()) return nullptr;
  xmlCheckVersion(20708);
  xmlDoc* doc = xmlNewDoc(X("1.0"));
  xmlNode* top = xmlNewNode(nullptr, X(U8(rootName_)));
  xmlDocSetRootElement(doc, top);
  if (const ElemProperties* props = root_->GetProperties())
    for (const auto& [name, value] : *props) WriteProperty(top, name, value);
  for (const IElem* child : *root_->Children()) WriteElement(top, child);
  return doc;
}

// Takes ownership of the new document, which may be null. Node pointers into the old one become
// invalid.
void CXMLWrapper::ReplaceDocument(xmlDoc* document) {
  if (document_) xmlFreeDoc(document_);
  document_ = document;
}

bool CXMLWrapper::SaveTreeAs(const std::u16string& path, bool reload) {
  if (path.empty()) return false;
  xmlDoc* doc = BuildDocument();
  if (!doc) return false;
  const int written = SaveFile(path, doc);
  xmlFreeDoc(doc);
  // The reloaded document carries this path as its URL, so a later SaveTree goes there. The
  // element tree is not rebuilt, and pointers into it stay valid.
  if (reload) ReplaceDocument(ParseFile(path));
  root_->ClearModified();
  return written >= 0;
}

bool CXMLWrapper::SaveTreeToMemory(uint8_t*& buffer, uint32_t& size, bool reload) {
  xmlDoc* doc = BuildDocument();
  if (!doc) return false;
  xmlChar* memory = nullptr;
  int count = 0;
  xmlDocDumpFormatMemory(doc, &memory, &count, 1);
  size = count > 0 ? static_cast<uint32_t>(count) : 0;
  // buffer must be null or come from new[], since it is released here. When no document can be
  // built it is left untouched.
  delete[] buffer;
  buffer = nullptr;
  if (size != 0) {
    buffer = new uint8_t[size];
    // Copied because libxml2's memory needs xmlFree, while the caller releases its buffer with
    // delete[].
    std::memcpy(buffer, memory, size);
  }
  if (memory) xmlFree(memory);
  xmlFreeDoc(doc);
  // The held document now has no URL, so SaveTree returns false until the tree is saved to a path
  // with reload.
  if (reload) ReplaceDocument(ParseMemory(buffer, static_cast<int32_t>(size)));
  root_->ClearModified();
  return true;
}

// Writes the element tree to where the held document came from. A wrapper made from scratch has no
// document, so its first save must be SaveTreeAs.
bool CXMLWrapper::SaveTree() {
  if (!document_) return false;
  return SaveTreeAs(GetDocumentUrl(), true);
}

// Writes the held document and not the tree: changes to elements appear only if UpdateDocumentNode
// or SetDocumentProperty has carried them over.
bool CXMLWrapper::SaveDocument() {
  if (!document_) return false;
  const std::u16string url = GetDocumentUrl();
  if (url.empty()) return false;
  return SaveFile(url, document_) > 0;
}

// With a source, that file is parsed and written to target, and the held document plays no part.
bool CXMLWrapper::SaveDocumentAs(const std::u16string& target, const std::u16string& source) {
  xmlDoc* doc = source.empty() ? document_ : ParseFile(source);
  if (!doc) return false;
  const int written = SaveFile(target, doc);
  // Only a document parsed here is freed; document_ remains the wrapper's.
  if (doc != document_) xmlFreeDoc(doc);
  return written > 0;
}

std::u16string CXMLWrapper::GetDocumentUrl() const {
  return document_ && document_->URL ? Wide(document_->URL) : std::u16string();
}

std::u16string CXMLWrapper::GetDocumentPath() const {
  std::u16string path = GetDocumentUrl();
  if (path.size() >= 8 && path.find(u"file:///") == 0) path.erase(0, 8);
  for (size_t at; (at = path.find(u"%20")) != std::u16string::npos;) path.replace(at, 3, u" ");
  return path;
}

void CXMLWrapper::GetChildIds(IElem* element, std::vector<std::u16string>& ids) {
  ids.clear();
  if (!element) return;
  std::vector<IElem*> children;
  element->CollectChildren(children);
  for (IElem* child : children) ids.push_back(child->GetId());
}

// The search includes first itself and runs on through its siblings, so a caller can resume from
// any node. Both name and id must match.
xmlNode* CXMLWrapper::FindChildElementNode(xmlNode* first, IElem* element) {
  const std::string name = U8(element->GetName()), id = U8(element->GetId());
  for (xmlNode* n = first; n; n = n->next) {
    if (!IsElementNamed(n, "e") || !CheckElementNode(n)) continue;
    xmlChar* c = xmlGetProp(n, X("c"));
    xmlChar* i = xmlGetProp(n, X("i"));
    const bool match =
        c && i && name == reinterpret_cast<const char*>(c) && id == reinterpret_cast<const char*>(i);
    if (c) xmlFree(c);
    if (i) xmlFree(i);
    if (match) return n;
  }
  return nullptr;
}

xmlNode* CXMLWrapper::FindElementNode(IElem* element) {
  if (!document_ || !element) return nullptr;
  std::vector<IElem*> chain;
  // Stops at the element without a parent, so the root is not in the chain; it corresponds to the
  // document's top node.
  for (IElem* e = element; e->GetParent(); e = e->GetParent()) chain.push_back(e);
  std::reverse(chain.begin(), chain.end());
  xmlNode* top = xmlDocGetRootElement(document_);
  if (chain.empty()) return top;
  if (!top) return nullptr;
  // Level by level; a branch that fails deeper down gives way to the following siblings.
  struct Search {
    CXMLWrapper& self;
    const std::vector<IElem*>& chain;
    xmlNode* Run(xmlNode* first, size_t level) {
      for (xmlNode* n = first; n; n = n->next) {
        n = self.FindChildElementNode(n, chain[level]);
        if (!n) return nullptr;
        if (level + 1 == chain.size()) return n;
        // If two siblings match the first level and only the second contains the next one, the
        // first call below returns null and the loop moves on to the second sibling.
        if (xmlNode* deeper = Run(n->children, level + 1)) return deeper;
      }
      return nullptr;
    }
  };
  return Search{*this, chain}.Run(top->children, 0);
}

// Changes the text of an existing property in the held document only. The tree is not touched, and
// a property that is not found is not added.
void CXMLWrapper::SetDocumentProperty(IElem* element, const std::u16string& name,
                                      const std::u16string& value) {
  xmlNode* node = FindElementNode(element);
  if (!node || !node->children) return;
  const std::string n = U8(name);
  for (xmlNode* child = node->children->next; child; child = child->next) {
    if (!IsElementNamed(child, "p") || !CheckPropertyNode(child)) continue;
    xmlChar* pn = xmlGetProp(child, X("n"));
    const bool match = pn && n == reinterpret_cast<const char*>(pn);
    if (pn) xmlFree(pn);
    if (match) {
      SetTextIfDifferent(child->children, U8(value));
      return;
    }
  }
}

void CXMLWrapper::UpdateDocumentNode(IElem* element, bool recursive, bool attributesOnly) {
  xmlNode* node = FindElementNode(element);
  if (!node) return;
  // recursive takes precedence: with both flags set the full update runs.
  UpdateNode(node, element,
             recursive        ? UpdateKind::Full
             : attributesOnly ? UpdateKind::Attributes
                              : UpdateKind::Properties);
}

void CXMLWrapper::UpdateNode(xmlNode* node, IElem* element, UpdateKind kind) {
  // The top node is not an "e", so it gets no name or id attributes.
  if (IsElementNamed(node, "e") && CheckElementNode(node)) {
    SetAttributeIfDifferent(node, "c", element->GetName());
    SetAttributeIfDifferent(node, "i", element->GetId());
  }
  if (kind == UpdateKind::Attributes) return;

  const ElemProperties* props = element->GetProperties();
  std::set<std::u16string> seen;
  for (xmlNode *child = node->children, *next = nullptr; child && !IsElementNamed(child, "e"); child = next) {
    // The next sibling is taken first because the node may be freed below.
    next = child->next;
    if (!IsElementNamed(child, "p") || !CheckPropertyNode(child)) continue;
    const std::u16string n = Attribute(child, "n");
    // Without properties the iterator is a mere filler; the test below checks props first and
    // never compares it.
    auto it = props ? props->find(n) : ElemProperties::const_iterator();
    if (!props || it == props->end()) {
      // xmlFreeNode does not detach a node from its siblings, so unlinking must come first.
      xmlUnlinkNode(child);
      xmlFreeNode(child);
      continue;
    }
    seen.insert(n);
    SetTextIfDifferent(child->children, U8(it->second));
  }
  if (props)
    for (const auto& [name, value] : *props)
      if (!seen.count(name)) WriteProperty(node, name, value);
  if (kind != UpdateKind::Full) return;

  std::vector<IElem*> children, missing;
  element->CollectChildren(children);
  std::set<std::string> ids;
  for (IElem* child : children) {
    // Ids of all children are gathered, matched or not, so the clean-up below keeps the nodes that
    // are about to be added.
    ids.insert(U8(child->GetId()));
    if (xmlNode* match = FindChildElementNode(node->children, child))
      UpdateNode(match, child, UpdateKind::Full);
    else
      missing.push_back(child);
  }
  for (IElem* child : missing) WriteElement(node, child);
  // Runs after the additions and removes valid "e" nodes whose id belongs to none of the element's
  // children.
  for (xmlNode *child = node->children, *next = nullptr; child; child = next) {
    next = child->next;
    if (!IsElementNamed(child, "e") || !CheckElementNode(child)) continue;
    xmlChar* i = xmlGetProp(child, X("i"));
    const bool known = i && ids.count(reinterpret_cast<const char*>(i));
    if (i) xmlFree(i);
    if (!known) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
  }
}

// Replaces the tree's content with copies, so source keeps its own children. source must not be
// root_ itself, which is emptied first.
void CXMLWrapper::CopyFrom(IElem* source) {
  if (!root_ || !source) return;
  root_->Clear();
  source->CopyPropertiesTo(root_, false);
  for (IElem* child = source->FirstChild(); child; child = source->NextChild())
    root_->AddChildCopy(child, false);
}

// The caller owns the wrapper that each of these functions returns.
CXMLWrapper* cxml_wrapper_new(const std::u16string& rootName) {
  return new CXMLWrapper(rootName);
}

CXMLWrapper* cxml_wrapper_from_file(const std::u16string& path, const std::u16string& rootName) {
  return new CXMLWrapper(path, rootName);
}

CXMLWrapper* cxml_wrapper_from_memory(const uint8_t* bytes, int32_t count, const std::u16string& rootName) {
  return new CXMLWrapper(bytes, count, rootName);
}

// The element stays the caller's and must outlive its use through the wrapper.
CXMLWrapper* cxml_wrapper_from_elem(IElem* element, const std::u16string& rootName) {
  return new CXMLWrapper(element, rootName);
}
