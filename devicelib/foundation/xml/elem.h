/*
 * Separates the interface IElem, through which callers and the child lists handle nodes, from
 * CElem, which holds the data. A node enters a tree through AddChild, which hands it to the
 * parent, and leaves it through RemoveChild, Clear or ReleaseChildren, of which only the last
 * keeps it alive. The child list and the property map are made on demand, so the accessors that
 * expose them can answer null. Within CElem, parent_ mirrors membership in the parent's list and
 * walking_ guards cursor_.
 */
#pragma once
// The node of the library's in-memory element documents: a name, an id, named text properties
// (ordered by name in UTF-16 code-unit order) and an ordered list of owned children. Typed
// properties are stored as text in the classic C number form. Value pointers point at the
// stored text and stay valid until that property changes or goes.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ElemProperties = std::map<std::u16string, std::u16string>;
using TextGroups = std::vector<std::vector<std::u16string>>;

// Holds no data of its own. Ownership does not show in the types: the IElem pointers answered by
// finds, walks and adds are borrowed from the tree, while Clone answers one that the caller must
// delete or add to a tree.
class IElem {
 public:
  // Virtual because CElem deletes its children through IElem pointers.
  virtual ~IElem() = default;
  // Starts a walk whose position lives in the element, so it is not const. Call FirstChild, then
  // NextChild until null; a second walk of the same element started inside the loop moves the same
  // position.
  virtual IElem* FirstChild() = 0;
  virtual IElem* NextChild() = 0;
  virtual uint32_t GetChildCount() const = 0;
  virtual bool IsNamed(const std::u16string& name) const = 0;
  virtual const std::u16string& GetName() const = 0;
  virtual const std::u16string& GetId() const = 0;
  // The answer can differ from the argument: an empty id is replaced by a generated one based on
  // the name. A non-empty id is stored as given, even if a sibling already has it.
  virtual const std::u16string& SetId(const std::u16string& id) = 0;
  virtual bool HasId(const std::u16string& id) const = 0;
  virtual void ClearId() = 0;
  virtual int32_t GetIdAsInt() const = 0;
  // The number becomes decimal text, 7 giving u"7", and then goes the way of a text id. A literal
  // 0 picks this overload, nullptr the next one.
  virtual IElem* AddChild(const char16_t* name, int32_t id, bool qualify) = 0;
  virtual IElem* AddChild(const char16_t* name, const char16_t* id, bool qualify) = 0;
  virtual IElem* AddChild(const char16_t* name, const std::u16string& id, bool qualify) = 0;
  // Takes ownership when it answers the child. A null answer means nothing was added, because the
  // child was null or not a CElem, and the caller still owns it. The child must not be in another
  // element's list, since the owner of each list deletes what is in it.
  virtual IElem* AddChild(IElem* child, bool qualify) = 0;
  virtual IElem* AddChildCopy(IElem* source, bool qualify) = 0;
  // Deletes the child with its whole subtree, so after true no pointer into it may be used. Only
  // direct children are found; for anything else it answers false and deletes nothing.
  virtual bool RemoveChild(IElem* child) = 0;
  virtual IElem* Clone(bool qualify) const = 0;
  virtual void CopyPropertyTo(IElem* target, const char16_t* name, bool overwrite) const = 0;
  virtual void CopyPropertiesTo(IElem* target, bool overwrite) const = 0;
  // overwrite concerns only the properties of nodes found on both sides, qualify only the ids of
  // children copied in.
  virtual void MergeInto(IElem* target, bool qualify, bool overwrite) const = 0;
  virtual const ElemProperties* GetProperties() const = 0;
  virtual bool HasSameProperties(const IElem* other) const = 0;
  // Typed stores that keep a different existing value; they answer the value now stored.
  virtual const std::u16string* PutProperty(const char16_t* name, const uint64_t& value) = 0;
  virtual const std::u16string* PutProperty(const char16_t* name, uint32_t value) = 0;
  virtual const std::u16string* PutProperty(const char16_t* name, bool value) = 0;
  // Floating values need the digits argument: with two arguments a double fits several integer
  // forms equally well, and the call does not compile.
  virtual const std::u16string* PutProperty(const char16_t* name, const float& value, int32_t digits) = 0;
  virtual const std::u16string* PutProperty(const char16_t* name, const double& value, int32_t digits) = 0;
  virtual const std::u16string* PutProperty(const char16_t* name, int32_t value) = 0;
  // Stores a text, keeping a different existing value unless overwrite.
  virtual void PutProperty(const char16_t* name, const char16_t* value, bool overwrite) = 0;
  virtual bool RemoveProperty(const std::u16string& name) = 0;
  virtual std::u16string GetPropertyText(const std::u16string& name) const = 0;
  virtual std::u16string GetPropertyText(const std::u16string& name,
                                         const std::u16string& fallback) const = 0;
  // Lists are items joined with ',' (groups with ';'); see SetPropertyList.
  virtual void GetPropertyList(const std::u16string& name, TextGroups& groups,
                               bool allowDuplicates) const = 0;
  virtual void GetPropertyList(const std::u16string& name, std::vector<uint32_t>& values,
                               bool allowDuplicates) const = 0;
  // A set holds each value once, so this form has no allowDuplicates.
  virtual void GetPropertyList(const std::u16string& name, std::set<uint32_t>& values) const = 0;
  virtual void GetPropertyList(const std::u16string& name, std::vector<std::u16string>& texts,
                               bool allowDuplicates) const = 0;
  virtual void GetPropertyList(const std::u16string& name, std::set<std::u16string>& texts) const = 0;
  virtual void SetPropertyList(const std::u16string& name, const TextGroups& groups) = 0;
  virtual void SetPropertyList(const std::u16string& name, const std::vector<uint32_t>& values) = 0;
  virtual void SetPropertyList(const std::u16string& name, const std::set<uint32_t>& values) = 0;
  virtual void SetPropertyList(const std::u16string& name, const std::vector<std::u16string>& texts) = 0;
  virtual void SetPropertyList(const std::u16string& name, const std::set<std::u16string>& texts) = 0;
  // Typed reads: null, output untouched, when absent; else the text, converted into out.
  virtual const std::u16string* GetProperty(const std::u16string& name, bool& out) const = 0;
  virtual const std::u16string* GetProperty(const std::u16string& name, double& out) const = 0;
  virtual const std::u16string* GetProperty(const std::u16string& name, float& out) const = 0;
  virtual const std::u16string* GetProperty(const std::u16string& name, uint64_t& out) const = 0;
  virtual const std::u16string* GetProperty(const std::u16string& name, uint32_t& out) const = 0;
  virtual const std::u16string* GetProperty(const std::u16string& name, int32_t& out) const = 0;
  // Null means absent; a property stored with an empty text answers a pointer to that empty text.
  virtual const std::u16string* FindProperty(const std::u16string& name) const = 0;
  // Has a name of its own, since the argument types are those of GetProperty and overloading could
  // not tell the two notations apart.
  virtual const std::u16string* GetPropertyHex(const std::u16string& name, uint64_t& out) const = 0;
  virtual const std::u16string* GetPropertyHex(const std::u16string& name, uint32_t& out) const = 0;
  // Typed stores that replace a different value.
  virtual const std::u16string* SetProperty(const std::u16string& name, bool value) = 0;
  virtual const std::u16string* SetProperty(const std::u16string& name, double value, int32_t digits) = 0;
  virtual const std::u16string* SetProperty(const std::u16string& name, float value, int32_t digits) = 0;
  virtual const std::u16string* SetProperty(const std::u16string& name, uint64_t value) = 0;
  virtual const std::u16string* SetProperty(const std::u16string& name, uint32_t value) = 0;
  virtual const std::u16string* SetProperty(const std::u16string& name, int32_t value) = 0;
  virtual const std::u16string* SetProperty(const std::u16string& name, const std::u16string& value) = 0;
  virtual const std::u16string* SetPropertyHex(const std::u16string& name, uint64_t value) = 0;
  virtual const std::u16string* SetPropertyHex(const std::u16string& name, uint32_t value) = 0;
  // Searches depth first and starts with this element, so it can answer the element itself. Both
  // texts must match exactly; an empty one is no wildcard.
  virtual IElem* FindDescendant(const std::u16string& name, const std::u16string& id) = 0;
  virtual const std::u16string* PrependToProperty(const char16_t* name, const char16_t* prefix) = 0;
  virtual void Clear() = 0;
  // Appends borrowed pointers to list without clearing it. There are two forms because a vector of
  // IElem* does not convert to a vector of const IElem*.
  virtual void CollectChildren(std::vector<IElem*>& list) const = 0;
  virtual void CollectChildren(std::vector<const IElem*>& list) const = 0;
  // Looks at direct children only. Null matches any name or id, so two nulls give the first child,
  // while an empty text matches only an empty one.
  virtual IElem* FindChild(const char16_t* name, const char16_t* id) = 0;
  virtual IElem* GetParent() const = 0;
  // The search starts at the parent, so the nearest match wins and the element itself is not
  // considered.
  virtual IElem* FindAncestor(const std::u16string& name) const = 0;
  // Unlike SetId it qualifies a non-empty id too: x on the only child of a root becomes x.1. On a
  // root, which has no ancestors to count, x stays x.
  virtual const std::u16string& SetQualifiedId(const std::u16string& id) = 0;
  virtual bool IsModified() const = 0;
  virtual void ClearModified() = 0;

  // A text literal must reach the text forms, never the bool ones through a pointer conversion.
  const std::u16string* SetProperty(const std::u16string& name, const char16_t* value) {
    return SetProperty(name, std::u16string(value ? value : u""));
  }
  // PutProperty(u"a", u"b") matches this deleted form exactly and fails to compile, so putting a
  // text has to state overwrite.
  void PutProperty(const char16_t* name, const char16_t* value) = delete;
};

// Copying is off, as each child has exactly one owner; Clone makes a separate tree instead. The
// using lines below bring back base overloads that the overrides would hide, such as SetProperty
// with a char16_t pointer.
class CElem : public IElem {
 public:
  CElem(const char16_t* name, const char16_t* id);
  ~CElem() override;
  CElem(const CElem&) = delete;
  CElem& operator=(const CElem&) = delete;

  using IElem::PutProperty;
  using IElem::SetProperty;

  IElem* FirstChild() override;
  IElem* NextChild() override;
  uint32_t GetChildCount() const override;
  bool IsNamed(const std::u16string& name) const override { return name_ == name; }
  const std::u16string& GetName() const override { return name_; }
  const std::u16string& GetId() const override { return id_; }
  const std::u16string& SetId(const std::u16string& id) override;
  bool HasId(const std::u16string& id) const override { return id_ == id; }
  // Neither sets the modified flag nor makes a new id. The id stays empty until SetId or
  // SetQualifiedId is called, or until this element is added to a parent, which fills it from the
  // name.
  void ClearId() override { id_.clear(); }
  int32_t GetIdAsInt() const override;
  IElem* AddChild(const char16_t* name, int32_t id, bool qualify) override;
  IElem* AddChild(const char16_t* name, const char16_t* id, bool qualify) override;
  IElem* AddChild(const char16_t* name, const std::u16string& id, bool qualify) override;
  IElem* AddChild(IElem* child, bool qualify) override;
  IElem* AddChildCopy(IElem* source, bool qualify) override;
  bool RemoveChild(IElem* child) override;
  IElem* Clone(bool qualify) const override;
  void CopyPropertyTo(IElem* target, const char16_t* name, bool overwrite) const override;
  void CopyPropertiesTo(IElem* target, bool overwrite) const override;
  void MergeInto(IElem* target, bool qualify, bool overwrite) const override;
  // Null until a property is first stored, then the live map and not a copy; after Clear it is an
  // empty map.
  const ElemProperties* GetProperties() const override { return properties_.get(); }
  bool HasSameProperties(const IElem* other) const override;
  const std::u16string* PutProperty(const char16_t* name, const uint64_t& value) override;
  const std::u16string* PutProperty(const char16_t* name, uint32_t value) override;
  const std::u16string* PutProperty(const char16_t* name, bool value) override;
  const std::u16string* PutProperty(const char16_t* name, const float& value, int32_t digits) override;
  const std::u16string* PutProperty(const char16_t* name, const double& value, int32_t digits) override;
  const std::u16string* PutProperty(const char16_t* name, int32_t value) override;
  void PutProperty(const char16_t* name, const char16_t* value, bool overwrite) override;
  bool RemoveProperty(const std::u16string& name) override;
  std::u16string GetPropertyText(const std::u16string& name) const override;
  std::u16string GetPropertyText(const std::u16string& name, const std::u16string& fallback) const override;
  void GetPropertyList(const std::u16string& name, TextGroups& groups, bool allowDuplicates) const override;
  void GetPropertyList(const std::u16string& name, std::vector<uint32_t>& values,
                       bool allowDuplicates) const override;
  void GetPropertyList(const std::u16string& name, std::set<uint32_t>& values) const override;
  void GetPropertyList(const std::u16string& name, std::vector<std::u16string>& texts,
                       bool allowDuplicates) const override;
  void GetPropertyList(const std::u16string& name, std::set<std::u16string>& texts) const override;
  void SetPropertyList(const std::u16string& name, const TextGroups& groups) override;
  void SetPropertyList(const std::u16string& name, const std::vector<uint32_t>& values) override;
  void SetPropertyList(const std::u16string& name, const std::set<uint32_t>& values) override;
  void SetPropertyList(const std::u16string& name, const std::vector<std::u16string>& texts) override;
  void SetPropertyList(const std::u16string& name, const std::set<std::u16string>& texts) override;
  const std::u16string* GetProperty(const std::u16string& name, bool& out) const override;
  const std::u16string* GetProperty(const std::u16string& name, double& out) const override;
  const std::u16string* GetProperty(const std::u16string& name, float& out) const override;
  const std::u16string* GetProperty(const std::u16string& name, uint64_t& out) const override;
  const std::u16string* GetProperty(const std::u16string& name, uint32_t& out) const override;
  const std::u16string* GetProperty(const std::u16string& name, int32_t& out) const override;
  const std::u16string* FindProperty(const std::u16string& name) const override;
  const std::u16string* GetPropertyHex(const std::u16string& name, uint64_t& out) const override;
  const std::u16string* GetPropertyHex(const std::u16string& name, uint32_t& out) const override;
  const std::u16string* SetProperty(const std::u16string& name, bool value) override;
  const std::u16string* SetProperty(const std::u16string& name, double value, int32_t digits) override;
  const std::u16string* SetProperty(const std::u16string& name, float value, int32_t digits) override;
  const std::u16string* SetProperty(const std::u16string& name, uint64_t value) override;
  const std::u16string* SetProperty(const std::u16string& name, uint32_t value) override;
  const std::u16string* SetProperty(const std::u16string& name, int32_t value) override;
  const std::u16string* SetProperty(const std::u16string& name, const std::u16string& value) override;
  const std::u16string* SetPropertyHex(const std::u16string& name, uint64_t value) override;
  const std::u16string* SetPropertyHex(const std::u16string& name, uint32_t value) override;
  IElem* FindDescendant(const std::u16string& name, const std::u16string& id) override;
  const std::u16string* PrependToProperty(const char16_t* name, const char16_t* prefix) override;
  void Clear() override;
  void CollectChildren(std::vector<IElem*>& list) const override;
  void CollectChildren(std::vector<const IElem*>& list) const override;
  IElem* FindChild(const char16_t* name, const char16_t* id) override;
  IElem* GetParent() const override { return parent_; }
  IElem* FindAncestor(const std::u16string& name) const override;
  const std::u16string& SetQualifiedId(const std::u16string& id) override;
  bool IsModified() const override;
  void ClearModified() override;

  // For the document wrapper: whether a child list exists (absent until the first child), and
  // emptying it without deleting the children (which then belong to someone else).
  bool HasChildList() const { return children_ != nullptr; }
  // Afterwards HasChildList answers true although GetChildCount can still be 0.
  void EnsureChildList() {
    if (!children_) children_ = std::make_unique<std::list<IElem*>>();
  }
  void ReleaseChildren();
  const std::list<IElem*>* Children() const { return children_.get(); }

 private:
  static void AssignId(CElem* element, bool qualify);
  const std::u16string* PutTyped(const char16_t* name, const std::u16string& text);

  // Not owned; null for a root or a released child. When it is set, the parent's children_ exists
  // and holds this element, which AssignId relies on.
  CElem* parent_ = nullptr;
  // The smart pointer owns the list only. The elements in it are deleted by the destructor, Clear
  // and RemoveChild.
  std::unique_ptr<std::list<IElem*>> children_;
  std::unique_ptr<ElemProperties> properties_;
  std::u16string name_;
  std::u16string id_;
  std::list<IElem*>::iterator cursor_;  // the child last answered by the walk
  // While this is true, cursor_ points at a node still in children_. Code that erases that node
  // must set it to false, as RemoveChild, Clear and ReleaseChildren do, because NextChild steps
  // from the cursor without any other check.
  bool walking_ = false;
  // Covers this element only: a change further down is not passed up to it, so ask IsModified
  // rather than this flag.
  bool modified_ = false;
};
