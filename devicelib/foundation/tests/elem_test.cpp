/*
 * Tests the element tree: adding, finding, walking, removing, cloning and merging children, and
 * the text properties each element carries. Tests build a small tree under a nameless root and
 * check the results through the returned child pointers. Two kinds of state need care throughout:
 * the modified flag, which some calls set or clear as a side effect, and the walking position,
 * which the parent keeps between FirstChild and NextChild. Ids given to new children depend on how
 * many children exist at that moment, so the order of the AddChild calls is part of each
 * expectation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/xml/elem.h"

namespace {

std::unique_ptr<CElem> Root() {
  return std::make_unique<CElem>(u"", u"");
}

// A fresh element has no property set and no child list at all, which differs from having empty
// ones; later tests rely on that difference.
TEST(Elem, AFreshElementHasNothing) {
  CElem e(u"name", u"id");
  EXPECT_EQ(e.GetChildCount(), 0u);
  EXPECT_EQ(e.FirstChild(), nullptr);
  EXPECT_EQ(e.NextChild(), nullptr);
  EXPECT_EQ(e.FindProperty(u"x"), nullptr);
  EXPECT_EQ(e.GetProperties(), nullptr);
  EXPECT_FALSE(e.IsModified());
  EXPECT_EQ(e.GetParent(), nullptr);
  EXPECT_EQ(e.FindChild(nullptr, nullptr), nullptr);
  EXPECT_FALSE(e.HasChildList());
}

// An empty or null id is replaced by the name plus a number per level. The last flag of AddChild
// adds the numbers to a given id as well, as in "7" becoming "7.3" for a third child.
TEST(Elem, GeneratedIdsCarryTheOrdinalPathAndNeverCollide) {
  auto root = Root();
  IElem* x1 = root->AddChild(u"X", u"", false);
  IElem* x2 = root->AddChild(u"X", nullptr, false);
  EXPECT_EQ(x1->GetId(), u"X.1");
  EXPECT_EQ(x2->GetId(), u"X.2");
  IElem* y = x1->AddChild(u"Y", u"", false);
  // The numbers are child counts at the time of the call: root already holds two children and x1
  // now holds one, hence 2.1 although x1 is the first child.
  EXPECT_EQ(y->GetId(), u"Y.2.1");
  EXPECT_EQ(root->AddChild(u"Z", u"7", false)->GetId(), u"7");
  auto other = Root();
  other->AddChild(u"A", u"a", false);
  other->AddChild(u"B", u"b", false);
  EXPECT_EQ(other->AddChild(u"Z", u"7", true)->GetId(), u"7.3");
  EXPECT_EQ(root->AddChild(u"N", 42, false)->GetId(), u"42");

  auto fresh = Root();
  fresh->AddChild(u"W", u"X.2", false);
  // X is the second child and would be X.2, which W already uses, so a suffix is added. In the
  // next tree X.3 and X.3_1 are both taken and the suffix counts on to _2.
  EXPECT_EQ(fresh->AddChild(u"X", u"", false)->GetId(), u"X.2_1");
  auto crowded = Root();
  crowded->AddChild(u"W", u"X.3", false);
  crowded->AddChild(u"Q", u"X.3_1", false);
  EXPECT_EQ(crowded->AddChild(u"X", u"", false)->GetId(), u"X.3_2");

  auto twice = Root();
  IElem* a = twice->AddChild(u"S", u"", false);
  twice->RemoveChild(a);
  // The count drops with the removal, so this child gets the number the removed one had, with no
  // clash because the old one is gone.
  twice->AddChild(u"S", u"", false);
  IElem* b = twice->AddChild(u"S.2", u"", false);  // would be S.2.2; no clash
  IElem* c = twice->AddChild(u"S", u"", false);
  EXPECT_NE(b->GetId(), c->GetId());
  std::vector<IElem*> all;
  twice->CollectChildren(all);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i]->GetId(), all[j]->GetId());
}

TEST(Elem, SetIdAndQualifiedIds) {
  CElem lone(u"Lone", u"old");
  // Without a parent there is no number to add, so an empty id turns into the bare name.
  EXPECT_EQ(lone.SetId(u""), u"Lone");
  EXPECT_TRUE(lone.IsModified());
  lone.ClearModified();
  // Clearing the id does not set the modified flag, whereas SetId above does.
  lone.ClearId();
  EXPECT_EQ(lone.GetId(), u"");
  EXPECT_FALSE(lone.IsModified());
  auto root = Root();
  root->AddChild(u"A", u"a", false);
  IElem* b = root->AddChild(u"B", u"b", false);
  // b is the second of two children, which gives the 2.
  EXPECT_EQ(b->SetQualifiedId(u"q"), u"q.2");
  EXPECT_EQ(b->SetId(u"12x"), u"12x");
  // Reading the id as a number stops at the first character that is not a digit.
  EXPECT_EQ(b->GetIdAsInt(), 12);
  EXPECT_TRUE(b->HasId(u"12x"));
}

TEST(Elem, StoringTextPropertiesKeepsOrReplacesAndSetsTheFlag) {
  CElem e(u"e", u"1");
  // The last argument of PutProperty tells whether an existing text may be replaced. With false
  // the first text wins.
  e.PutProperty(u"k", u"first", false);
  e.PutProperty(u"k", u"second", false);
  EXPECT_EQ(*e.FindProperty(u"k"), u"first");
  e.PutProperty(u"k", u"second", true);
  EXPECT_EQ(*e.FindProperty(u"k"), u"second");
  e.ClearModified();
  // SetProperty with the text already stored leaves the flag clear; a different text sets it.
  EXPECT_EQ(*e.SetProperty(u"k", u"second"), u"second");
  EXPECT_FALSE(e.IsModified());
  EXPECT_EQ(*e.SetProperty(u"k", u"third"), u"third");
  EXPECT_TRUE(e.IsModified());
  EXPECT_EQ(*e.SetProperty(u"new", std::u16string(u"v")), u"v");

  CElem flag(u"f", u"");
  flag.AddChild(u"c", u"", false);
  flag.PutProperty(u"x", u"", false);  // an empty value clears the element's own flag
  EXPECT_FALSE(flag.IsModified());
  EXPECT_TRUE(flag.RemoveProperty(u"x"));
  EXPECT_TRUE(flag.IsModified());
  EXPECT_FALSE(flag.RemoveProperty(u"x"));
  // Prepending returns the joined text and creates the property when it is absent.
  EXPECT_EQ(*e.PrependToProperty(u"k", u"pre-"), u"pre-third");
  EXPECT_EQ(*e.PrependToProperty(u"absent", u"only"), u"only");
  EXPECT_EQ(e.GetPropertyText(u"absent"), u"only");
  EXPECT_EQ(e.GetPropertyText(u"nothing"), u"");
  EXPECT_EQ(e.GetPropertyText(u"nothing", u"fallback"), u"fallback");
}

TEST(Elem, RemovingAndWalkingChildren) {
  auto root = Root();
  IElem* a = root->AddChild(u"A", u"1", false);
  root->AddChild(u"B", u"2", false);
  CElem stranger(u"S", u"");
  root->ClearModified();
  // The element is no child of root, so nothing is removed, yet the modified flag is set all the
  // same.
  EXPECT_FALSE(root->RemoveChild(&stranger));
  EXPECT_TRUE(root->IsModified());
  EXPECT_FALSE(root->RemoveChild(nullptr));
  EXPECT_EQ(root->AddChild(nullptr, false), nullptr);

  std::vector<std::u16string> walked;
  // The position lives in root, so a second walk over root inside this loop would disturb the
  // first. A child appended meanwhile is still reached.
  for (IElem* c = root->FirstChild(); c; c = root->NextChild()) {
    walked.push_back(c->GetName());
    if (walked.size() == 1) root->AddChild(u"C", u"3", false);  // appended during the walk
  }
  EXPECT_EQ(walked, (std::vector<std::u16string>{u"A", u"B", u"C"}));
  EXPECT_TRUE(root->RemoveChild(a));
  EXPECT_EQ(root->GetChildCount(), 2u);
  root->Clear();
  EXPECT_EQ(root->GetChildCount(), 0u);
  // Clear empties the list but keeps it, unlike a fresh element, for which HasChildList is false.
  EXPECT_TRUE(root->HasChildList());
  EXPECT_EQ(root->FirstChild(), nullptr);
}

TEST(Elem, FindingChildrenDescendantsAndAncestors) {
  auto root = Root();
  IElem* a = root->AddChild(u"A", u"1", false);
  IElem* b = a->AddChild(u"B", u"2", false);
  IElem* c = b->AddChild(u"C", u"3", false);
  root->AddChild(u"A", u"9", false);
  // A null name or id matches anything, so two nulls give the first child. FindChild looks one
  // level deep: B below A is not found from root.
  EXPECT_EQ(root->FindChild(nullptr, nullptr), a);
  EXPECT_EQ(root->FindChild(u"A", u"9")->GetId(), u"9");
  EXPECT_EQ(root->FindChild(nullptr, u"9")->GetName(), u"A");
  EXPECT_EQ(root->FindChild(u"B", nullptr), nullptr);
  EXPECT_EQ(root->FindDescendant(u"C", u"3"), c);
  // The search for descendants includes the starting element, while FindAncestor begins at the
  // parent.
  EXPECT_EQ(a->FindDescendant(u"A", u"1"), a);
  EXPECT_EQ(c->FindAncestor(u"A"), a);
  EXPECT_EQ(a->FindAncestor(u"A"), nullptr);
  std::vector<const IElem*> list{c};
  // Collecting appends to what is in the list and takes direct children only: c plus the two A
  // elements makes three.
  root->CollectChildren(list);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], c);
}

TEST(Elem, PropertyComparison) {
  CElem none1(u"a", u""), none2(u"b", u""), emptied(u"c", u""), one(u"d", u""), same(u"e", u"");
  EXPECT_TRUE(none1.HasSameProperties(&none2));
  emptied.PutProperty(u"x", u"1", false);
  emptied.RemoveProperty(u"x");
  // Removing the last property leaves an empty set behind, and that does not compare equal to
  // never having had one.
  EXPECT_FALSE(none1.HasSameProperties(&emptied));
  one.PutProperty(u"x", u"1", false);
  same.PutProperty(u"x", u"1", false);
  EXPECT_TRUE(one.HasSameProperties(&same));
  same.SetProperty(u"x", u"2");
  EXPECT_FALSE(one.HasSameProperties(&same));
}

TEST(Elem, CloneCopyAndMerge) {
  auto root = Root();
  IElem* a = root->AddChild(u"A", u"a", false);
  a->PutProperty(u"p", u"1", false);
  IElem* b = a->AddChild(u"B", u"b", false);
  b->PutProperty(u"q", u"2", false);

  // The caller owns the clone, which has no parent. With false the children keep their ids; with
  // true the position is added, so b becomes b.1.
  std::unique_ptr<IElem> plain(a->Clone(false));
  EXPECT_EQ(plain->GetParent(), nullptr);
  EXPECT_EQ(*plain->FindProperty(u"p"), u"1");
  ASSERT_NE(plain->FindChild(u"B", u"b"), nullptr);
  std::unique_ptr<IElem> qualified(a->Clone(true));
  EXPECT_EQ(qualified->FirstChild()->GetId(), u"b.1");

  CElem target(u"T", u"");
  target.PutProperty(u"p", u"old", false);
  IElem* tb = target.AddChild(u"B", u"b", false);
  tb->PutProperty(u"q", u"keep", false);
  // Children are matched by name and id, and existing texts survive while the last flag is false.
  a->MergeInto(&target, false, false);
  EXPECT_EQ(*target.FindProperty(u"p"), u"old");
  EXPECT_EQ(*tb->FindProperty(u"q"), u"keep");
  a->AddChild(u"C", u"c", false);
  // With the last flag true the source texts win. B is updated in place, so tb stays usable, and
  // just C is added, giving two children.
  a->MergeInto(&target, false, true);
  EXPECT_EQ(*target.FindProperty(u"p"), u"1");
  EXPECT_EQ(*tb->FindProperty(u"q"), u"2");
  EXPECT_NE(target.FindChild(u"C", u"c"), nullptr);
  EXPECT_EQ(target.GetChildCount(), 2u);

  CElem copyTarget(u"K", u"");
  a->CopyPropertyTo(&copyTarget, u"p", false);
  // Copying a property the source lacks adds nothing to the target.
  a->CopyPropertyTo(&copyTarget, u"missing", false);
  EXPECT_EQ(copyTarget.GetProperties()->size(), 1u);
  // The tree gets its own copy; b stays where it was, under a.
  IElem* added = copyTarget.AddChildCopy(b, false);
  EXPECT_NE(added, b);
  EXPECT_EQ(added->GetParent(), &copyTarget);
}

}  // namespace
