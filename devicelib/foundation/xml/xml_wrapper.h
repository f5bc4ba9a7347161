#pragma once
// One libxml2 document paired with a tree of CElem, in the library's element format:
//   <ROOT>                      the root element, named as the wrapper was told
//     <p n="name">value</p>     a property of the element it sits in
//     <e c="name" i="id">...</e>  a child element: its properties, then its children
// Texts inside the tree are UTF-16; everything handed to libxml2 is UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/xml/elem.h"

struct _xmlDoc;
struct _xmlNode;

class IXMLWrapper {
 public:
  virtual ~IXMLWrapper() = default;
  virtual void GetChildIds(IElem* element, std::vector<std::u16string>& ids) = 0;
  virtual void SetDocumentProperty(IElem* element, const std::u16string& name,
                                   const std::u16string& value) = 0;
  virtual void UpdateDocumentNode(IElem* element, bool recursive, bool attributesOnly) = 0;
  virtual bool SaveDocument() = 0;
  virtual std::u16string GetDocumentUrl() const = 0;
  virtual std::u16string GetDocumentPath() const = 0;
  virtual bool SaveDocumentAs(const std::u16string& target, const std::u16string& source) = 0;
  virtual bool SaveTree() = 0;
  virtual bool SaveTreeAs(const std::u16string& path, bool reload) = 0;
  // buffer: in, a buffer of an earlier call to release (or null); out, the new one (new[]),
  // null when the document is empty. The caller owns it.
  virtual bool SaveTreeToMemory(uint8_t*& buffer, uint32_t& size, bool reload) = 0;
  virtual IElem* GetRoot() = 0;
  virtual void CopyFrom(IElem* source) = 0;
  virtual void SetOwnership(int32_t mode) = 0;
};

class CXMLWrapper : public IXMLWrapper {
 public:
  // Ownership modes.
  static constexpr int32_t kOwnsTree = 0;
  static constexpr int32_t kOwnsRootOnly = 1;  // the root's children were handed in
  static constexpr int32_t kOwnsNothing = 2;

  // Load errors (GetLastErrorCode): 1 no document, 2 no root element, 3 another root name;
  // node checks: 4-9 an invalid "e" node, 10-15 an invalid "p" node.
  CXMLWrapper(const std::u16string& path, const std::u16string& rootName);
  CXMLWrapper(const uint8_t* bytes, int32_t count, const std::u16string& rootName);
  CXMLWrapper(IElem* element, const std::u16string& rootName);
  explicit CXMLWrapper(const std::u16string& rootName);
  ~CXMLWrapper() override;
  CXMLWrapper(const CXMLWrapper&) = delete;
  CXMLWrapper& operator=(const CXMLWrapper&) = delete;

  void GetChildIds(IElem* element, std::vector<std::u16string>& ids) override;
  void SetDocumentProperty(IElem* element, const std::u16string& name, const std::u16string& value) override;
  void UpdateDocumentNode(IElem* element, bool recursive, bool attributesOnly) override;
  bool SaveDocument() override;
  std::u16string GetDocumentUrl() const override;
  std::u16string GetDocumentPath() const override;
  bool SaveDocumentAs(const std::u16string& target, const std::u16string& source) override;
  bool SaveTree() override;
  bool SaveTreeAs(const std::u16string& path, bool reload) override;
  bool SaveTreeToMemory(uint8_t*& buffer, uint32_t& size, bool reload) override;
  IElem* GetRoot() override { return root_; }
  void CopyFrom(IElem* source) override;
  void SetOwnership(int32_t mode) override { ownership_ = mode; }

  int32_t GetLastErrorCode() const { return lastError_; }
  bool HasDocument() const { return document_ != nullptr; }

 private:
  enum class UpdateKind { Attributes, Properties, Full };

  void OpenFile(const std::u16string& path);
  void OpenMemory(const uint8_t* bytes, int32_t count);
  int32_t BuildTree();
  void ReadNode(_xmlNode* node, CElem* current);
  CElem* AddComponents(_xmlNode* node, CElem* current);
  bool CheckElementNode(_xmlNode* node);
  bool CheckPropertyNode(_xmlNode* node);
  _xmlDoc* BuildDocument() const;
  _xmlNode* FindElementNode(IElem* element);
  _xmlNode* FindChildElementNode(_xmlNode* first, IElem* element);
  void UpdateNode(_xmlNode* node, IElem* element, UpdateKind kind);
  void ReplaceDocument(_xmlDoc* document);

  int32_t lastError_ = 0;
  std::u16string rootName_;
  CElem* root_ = nullptr;
  CElem* current_ = nullptr;
  _xmlDoc* document_ = nullptr;
  int32_t ownership_ = kOwnsTree;
};

// Creating functions: the caller owns the wrapper and deletes it.
CXMLWrapper* cxml_wrapper_new(const std::u16string& rootName);
CXMLWrapper* cxml_wrapper_from_file(const std::u16string& path, const std::u16string& rootName);
CXMLWrapper* cxml_wrapper_from_memory(const uint8_t* bytes, int32_t count, const std::u16string& rootName);
CXMLWrapper* cxml_wrapper_from_elem(IElem* element, const std::u16string& rootName);
