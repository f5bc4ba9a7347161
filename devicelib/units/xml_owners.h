/*
 * Lets std::unique_ptr release libxml2 objects, and casts plain text to the library's unsigned
 * character type.
 */
#pragma once
// Owners of libxml2 objects: each frees its object with the matching libxml2 call.
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

// Frees the whole node tree too, so node pointers into the document end with it.
struct XmlDocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
// The context does not own its document.
struct XmlXPathContextFree {
  void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XmlXPathObjectFree {
  void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct XmlCharFree {
  void operator()(xmlChar* c) const { xmlFree(c); }
};

using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;
using XmlXPathContextPtr = std::unique_ptr<xmlXPathContext, XmlXPathContextFree>;
using XmlXPathObjectPtr = std::unique_ptr<xmlXPathObject, XmlXPathObjectFree>;
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharFree>;

// Only a cast: the caller's text must outlive the use.
inline const xmlChar* XmlText(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}
