/*
 * Builds, searches, copies and merges a tree in which a parent owns its children through a list of
 * raw pointers. The AddChild forms and AddChildCopy end in AddChild(IElem*), which links the child
 * to its parent and then lets AssignId settle its id; Clone and MergeInto add nodes through the
 * same path. The modified flag belongs to one element, and IsModified looks for it down the
 * subtree. The child walk keeps one cursor per element, so code that erases the child under it
 * must end the walk.
 */
#include "foundation/xml/elem.h"

#include <algorithm>

#include "foundation/text/format.h"
#include "foundation/text/number_text.h"

CElem::CElem(const char16_t* name, const char16_t* id) : name_(name ? name : u""), id_(id ? id : u"") {}

CElem::~CElem() {
  if (children_)
    for (IElem* child : *children_) delete child;
}

IElem* CElem::FirstChild() {
  walking_ = false;
  if (!children_ || children_->empty()) return nullptr;
  cursor_ = children_->begin();
  walking_ = true;
  return *cursor_;
}

IElem* CElem::NextChild() {
  // The cursor rests on the child last answered, so children appended meanwhile are visited.
  if (!children_ || !walking_) return nullptr;
  auto next = std::next(cursor_);
  if (next == children_->end()) return nullptr;
  cursor_ = next;
  return *cursor_;
}

uint32_t CElem::GetChildCount() const {
  return children_ ? static_cast<uint32_t>(children_->size()) : 0;
}

const std::u16string& CElem::SetId(const std::u16string& id) {
  id_ = id;
  if (id_.empty()) AssignId(this, true);
  modified_ = true;
  return id_;
}

int32_t CElem::GetIdAsInt() const {
  return WStrToInt(id_);
}

IElem* CElem::AddChild(const char16_t* name, int32_t id, bool qualify) {
  std::u16string text;
  WStrFormat(text, u"%d", id);
  return AddChild(name, text, qualify);
}

IElem* CElem::AddChild(const char16_t* name, const char16_t* id, bool qualify) {
  return AddChild(new CElem(name, id ? id : u""), qualify);
}

IElem* CElem::AddChild(const char16_t* name, const std::u16string& id, bool qualify) {
  return AddChild(name, id.c_str(), qualify);
}

IElem* CElem::AddChild(IElem* child, bool qualify) {
  auto* element = dynamic_cast<CElem*>(child);
  if (!element) return nullptr;
  if (!children_) children_ = std::make_unique<std::list<IElem*>>();
  element->parent_ = this;
  children_->push_back(element);
  // Needs both links made above: AssignId climbs parent_ and counts the new child too, so a
  // qualified first child of a root gets .1.
  AssignId(element, qualify);
  modified_ = true;
  return element;
}

IElem* CElem::AddChildCopy(IElem* source, bool qualify) {
  if (!source) return nullptr;
  return AddChild(source->Clone(qualify), qualify);
}

// Appends the child count of each ancestor, topmost first. An element named item without an id,
// added as the second child of a node whose root has three children, becomes item.3.2. An empty id
// is filled from the name and then qualified even when qualify is false; a given id without
// qualify is left alone, with no check against the siblings.
void CElem::AssignId(CElem* element, bool qualify) {
  if (element->id_.empty())
    element->id_ = element->name_;
  else if (!qualify)
    return;
  std::u16string path;
  for (const CElem* a = element->parent_; a; a = a->parent_) {
    std::u16string step;
    WStrFormat(step, u".%d", static_cast<int>(a->GetChildCount()));
    path = step + path;
  }
  element->id_ += path;
  if (!element->parent_) return;
  const auto& siblings = *element->parent_->children_;
  std::u16string candidate = element->id_;
  bool collided = false;
  // Counts repeat after a removal: with item.1 to item.3 under a root, dropping item.1 and adding
  // another item gives item.3 again, which is taken, so the new one becomes item.3_1. Each try
  // starts from the unsuffixed id, so the next would be item.3_2.
  for (int k = 1;; ++k) {
    const bool taken = std::any_of(siblings.begin(), siblings.end(),
                                   [&](const IElem* s) { return s != element && s->GetId() == candidate; });
    if (!taken) break;
    collided = true;
    WStrFormat(candidate, u"%s_%d", element->id_.c_str(), k);
  }
  if (collided) element->id_ = candidate;
}

bool CElem::RemoveChild(IElem* child) {
  if (!child || !children_) return false;
  if (std::find(children_->begin(), children_->end(), child) == children_->end()) {
    modified_ = true;
    return false;
  }
  // Erasing the node would leave the cursor dangling, so the walk ends here and NextChild answers
  // null until FirstChild starts a new one. Removing any other child leaves the walk intact.
  if (walking_ && *cursor_ == child) walking_ = false;
  children_->remove(child);
  delete child;
  modified_ = true;
  return true;
}

// Each child is cloned before it is attached, so its new parent has no parent yet. With qualify a
// copied descendant therefore gains only its direct parent's count: a first child with id a
// becomes a.1 at any depth.
IElem* CElem::Clone(bool qualify) const {
  auto* copy = new CElem(name_.c_str(), id_.c_str());
  CopyPropertiesTo(copy, false);
  if (children_)
    for (IElem* child : *children_) copy->AddChildCopy(child, qualify);
  return copy;
}

void CElem::CopyPropertyTo(IElem* target, const char16_t* name, bool overwrite) const {
  if (!target || !properties_ || !name) return;
  auto it = properties_->find(name);
  if (it != properties_->end()) target->PutProperty(it->first.c_str(), it->second.c_str(), overwrite);
}

void CElem::CopyPropertiesTo(IElem* target, bool overwrite) const {
  if (!target || !properties_) return;
  for (const auto& [name, value] : *properties_) target->PutProperty(name.c_str(), value.c_str(), overwrite);
}

// Children are matched by id alone, among the direct children of target. Source children a, b
// merged into b, c without qualify give b, c, a: b is merged in place, a copy of a goes to the
// end, and c stays.
void CElem::MergeInto(IElem* target, bool qualify, bool overwrite) const {
  if (!target) return;
  CopyPropertiesTo(target, overwrite);
  if (!children_) return;
  for (IElem* child : *children_) {
    if (IElem* match = target->FindChild(nullptr, child->GetId().c_str()))
      child->MergeInto(match, qualify, overwrite);
    else
      target->AddChildCopy(child, qualify);
  }
}

bool CElem::HasSameProperties(const IElem* other) const {
  if (!other) return false;
  const ElemProperties* theirs = other->GetProperties();
  if (!properties_ && !theirs) return true;
  // Equal sizes plus each of ours found in theirs means equal maps. A missing map equals only
  // another missing one, not an empty one.
  if (!properties_ || !theirs || properties_->size() != theirs->size()) return false;
  return std::all_of(properties_->begin(), properties_->end(), [&](const auto& p) {
    auto it = theirs->find(p.first);
    return it != theirs->end() && it->second == p.second;
  });
}

void CElem::PutProperty(const char16_t* name, const char16_t* value, bool overwrite) {
  if (!name) return;
  const std::u16string text = value ? value : u"";
  if (!properties_) properties_ = std::make_unique<ElemProperties>();
  auto it = properties_->find(name);
  if (it != properties_->end() && it->second != text && !overwrite) return;
  (*properties_)[name] = text;
  modified_ = !text.empty();
}

bool CElem::RemoveProperty(const std::u16string& name) {
  if (!properties_ || properties_->erase(name) == 0) return false;
  modified_ = true;
  return true;
}

const std::u16string* CElem::FindProperty(const std::u16string& name) const {
  if (!properties_) return nullptr;
  auto it = properties_->find(name);
  return it == properties_->end() ? nullptr : &it->second;
}

const std::u16string* CElem::SetProperty(const std::u16string& name, const std::u16string& value) {
  if (properties_) {
    auto it = properties_->find(name);
    if (it != properties_->end()) {
      if (it->second != value) {
        it->second = value;
        modified_ = true;
      }
      return &it->second;
    }
  }
  PutProperty(name.c_str(), value.c_str(), false);
  return FindProperty(name);
}

IElem* CElem::FindDescendant(const std::u16string& name, const std::u16string& id) {
  if (name_ == name && id_ == id) return this;
  if (!children_) return nullptr;
  for (IElem* child : *children_)
    if (IElem* found = child->FindDescendant(name, id)) return found;
  return nullptr;
}

const std::u16string* CElem::PrependToProperty(const char16_t* name, const char16_t* prefix) {
  if (!name) return nullptr;
  const std::u16string key = name;
  const std::u16string* old = FindProperty(key);
  // Built before the removal, which destroys the text that old points at. The removal must come
  // before the put, as PutProperty without overwrite would keep the old value.
  const std::u16string text = std::u16string(prefix ? prefix : u"") + (old ? *old : u"");
  RemoveProperty(key);
  PutProperty(name, text.c_str(), false);
  return FindProperty(key);
}

void CElem::Clear() {
  walking_ = false;
  if (children_) {
    for (IElem* child : *children_) delete child;
    children_->clear();
    modified_ = true;
  }
  if (properties_) {
    properties_->clear();
    modified_ = true;
  }
}

// Collect the pointers first, since the list forgets them here. Parent links are cut so that a
// released child does not point at an element that may be gone before it.
void CElem::ReleaseChildren() {
  walking_ = false;
  if (!children_) return;
  for (IElem* child : *children_)
    if (auto* c = dynamic_cast<CElem*>(child)) c->parent_ = nullptr;
  children_->clear();
}

void CElem::CollectChildren(std::vector<IElem*>& list) const {
  if (children_) list.insert(list.end(), children_->begin(), children_->end());
}

void CElem::CollectChildren(std::vector<const IElem*>& list) const {
  if (children_) list.insert(list.end(), children_->begin(), children_->end());
}

IElem* CElem::FindChild(const char16_t* name, const char16_t* id) {
  if (!children_) return nullptr;
  for (IElem* child : *children_)
    if ((!name || child->GetName() == name) && (!id || child->GetId() == id)) return child;
  return nullptr;
}

IElem* CElem::FindAncestor(const std::u16string& name) const {
  for (CElem* a = parent_; a; a = a->parent_)
    if (a->IsNamed(name)) return a;
  return nullptr;
}

const std::u16string& CElem::SetQualifiedId(const std::u16string& id) {
  id_ = id;
  AssignId(this, true);
  modified_ = true;
  return id_;
}

// The children are asked only when the element's own flag is off, and the first modified one ends
// the search.
bool CElem::IsModified() const {
  if (modified_) return true;
  if (children_)
    for (const IElem* child : *children_)
      if (child->IsModified()) return true;
  return false;
}

void CElem::ClearModified() {
  modified_ = false;
  if (children_)
    for (IElem* child : *children_) child->ClearModified();
}
