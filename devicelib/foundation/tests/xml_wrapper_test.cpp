// Element documents written and read back; written files are compared with xmllint's own view
// of them, so the format is what a standard XML tool reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/xml/xml_wrapper.h"
#include "temp_folder.h"

namespace {

// Gives what the command writes to standard output. Its exit status is dropped, so a failure shows
// only as missing text.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  // A command that cannot be started gives an empty text, which then fails the caller's
  // comparison.
  if (!p) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  ::pclose(p);
  return out;
}

// The size is passed separately, so the parser does not depend on a terminator. The caller owns
// the wrapper, and FILE_INI is the root name the document must have.
std::unique_ptr<CXMLWrapper> FromText(const std::string& xml) {
  return std::unique_ptr<CXMLWrapper>(cxml_wrapper_from_memory(
      reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int32_t>(xml.size()), u"FILE_INI"));
}

// The expected file, byte for byte: two spaces per level, properties before child elements, and an
// element without content closed in its own tag. Without a declared encoding, U+00E9 appears as a
// character reference.
const char kWritten[] =
    "<?xml version=\"1.0\"?>\n"
    "<FILE_INI>\n"
    "  <p n=\"Version\">3</p>\n"
    "  <e c=\"Fus\" i=\"16\">\n"
    "    <p n=\"NDEC\">2</p>\n"
    "    <p n=\"UDM\">km/h</p>\n"
    "    <e c=\"Inner\" i=\"a&quot;1\">\n"
    "      <p n=\"text\">caf&#xE9; &lt;&amp;&gt;</p>\n"
    "    </e>\n"
    "  </e>\n"
    "  <e c=\"Fnd\" i=\"16\"/>\n"
    "</FILE_INI>\n";

TEST(XmlWrapper, WritesTheElementFormatExactlyAsXmllintFormatsIt) {
  TempFolder tmp;
  std::unique_ptr<CXMLWrapper> w(cxml_wrapper_new(u"FILE_INI"));
  IElem* root = w->GetRoot();
  ASSERT_NE(root, nullptr);
  root->PutProperty(u"Version", u"3", false);
  IElem* fus = root->AddChild(u"Fus", u"16", false);
  fus->PutProperty(u"UDM", u"km/h", false);
  // UDM is put first but NDEC comes first in the file, so the order of the calls does not show in
  // the output.
  fus->PutProperty(u"NDEC", u"2", false);  // properties are written in name order
  fus->AddChild(u"Inner", u"a\"1", false)->PutProperty(u"text", u"caf\u00E9 <&>", false);
  root->AddChild(u"Fnd", u"16", false);
  EXPECT_TRUE(root->IsModified());
  // The second argument asks for the written file to be loaded again as the wrapper's document,
  // which is why HasDocument holds below.
  ASSERT_TRUE(w->SaveTreeAs(tmp.wide("out.xml"), true));
  EXPECT_FALSE(root->IsModified());
  EXPECT_TRUE(w->HasDocument());
  EXPECT_EQ(ReadFile(tmp / "out.xml"), kWritten);
  // Reformatting must change nothing, which ties the layout to xmllint's and not only to the
  // constant.
  EXPECT_EQ(RunCommand("xmllint --format " + (tmp / "out.xml")), kWritten);
  // XPath counts from 1, so this is the text property of Inner inside Fus, with entities and
  // references resolved.
  EXPECT_EQ(RunCommand("xmllint --xpath 'string(/FILE_INI/e[1]/e/p)' " + (tmp / "out.xml")),
            "caf\xC3\xA9 <&>\n");

  std::unique_ptr<CXMLWrapper> back(cxml_wrapper_from_file(tmp.wide("out.xml"), u"FILE_INI"));
  ASSERT_NE(back->GetRoot(), nullptr);
  EXPECT_EQ(back->GetLastErrorCode(), 0);
  IElem* r = back->GetRoot();
  EXPECT_EQ(*r->FindProperty(u"Version"), u"3");
  ASSERT_EQ(r->GetChildCount(), 2u);
  IElem* f = r->FindChild(u"Fus", u"16");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f->FindProperty(u"UDM"), u"km/h");
  EXPECT_EQ(*f->FindChild(u"Inner", u"a\"1")->FindProperty(u"text"), u"caf\u00E9 <&>");
  EXPECT_FALSE(r->IsModified());
  EXPECT_EQ(back->GetDocumentUrl(), tmp.wide("out.xml"));

  // The pointer must start as null, because the save releases whatever buffer it is handed.
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(back->SaveTreeToMemory(buffer, size, false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), kWritten);
  ASSERT_TRUE(back->SaveTreeToMemory(buffer, size, true));  // releases the earlier buffer
  // The size of the array includes the literal's terminator, which is not part of the document.
  EXPECT_EQ(size, sizeof kWritten - 1);
  // The last buffer belongs to the caller and was made as an array.
  delete[] buffer;
}

TEST(XmlWrapper, ReadingChecksEveryNodeAndSkipsOnlyTheInvalidOnes) {
  auto w = FromText(
      "<FILE_INI><p n='top'>t</p>"
      "<e c='A' i='1'><p n='k'>first</p><p n='k'>second</p><p n='empty'/><p n='nl'>\nx</p>"
      "<p>no name</p><p m='x'>wrong attribute</p>"
      "<e i='2' c='Reversed'><p n='lifted'>up</p></e>"
      "<e c='OnlyC'><p n='lifted2'>up2</p></e>"
      "<other><p n='insideOther'>o</p></other>"
      "<e c='B' i='3' extra='ignored'><p n='deep'>d</p></e>"
      "</e><stray/></FILE_INI>");
  IElem* root = w->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(*root->FindProperty(u"top"), u"t");
  IElem* a = root->FindChild(u"A", u"1");
  ASSERT_NE(a, nullptr);
  // Of two properties with one name the first is kept.
  EXPECT_EQ(*a->FindProperty(u"k"), u"first");
  EXPECT_EQ(*a->FindProperty(u"empty"), u"");
  // A property whose text begins with a line break is dropped, not trimmed.
  EXPECT_EQ(a->FindProperty(u"nl"), nullptr);
  EXPECT_EQ(*a->FindProperty(u"lifted"), u"up");  // children of a rejected "e" go to its parent
  EXPECT_EQ(*a->FindProperty(u"lifted2"), u"up2");
  EXPECT_EQ(*a->FindProperty(u"insideOther"), u"o");
  // Only B is a child: the elements with reversed or missing attributes and the unknown tag
  // vanish, and just their properties survive in A.
  ASSERT_EQ(a->GetChildCount(), 1u);
  EXPECT_EQ(*a->FindChild(u"B", u"3")->FindProperty(u"deep"), u"d");
  EXPECT_EQ(root->GetChildCount(), 1u);
  // Skipped nodes leave an error code although the tree is usable, so a code other than 0 does not
  // mean that loading failed.
  EXPECT_EQ(w->GetLastErrorCode(), 7);  // the last failing check stays
  EXPECT_FALSE(root->IsModified());
}

TEST(XmlWrapper, LoadFailuresLeaveNoTree) {
  TempFolder tmp;
  // Code 3 stands for a well-formed document with another root name, and code 1 for text that does
  // not parse, empty and cut-off input included.
  struct Case {
    std::string xml;
    int32_t code;
  } cases[] = {
      {"<SETTINGS><e c='a' i='1'/></SETTINGS>", 3}, {"not xml at all", 1}, {"", 1}, {"<FILE_INI>", 1}};
  for (const auto& c : cases) {
    auto w = FromText(c.xml);
    EXPECT_EQ(w->GetRoot(), nullptr) << c.xml;
    EXPECT_EQ(w->GetLastErrorCode(), c.code) << c.xml;
    EXPECT_FALSE(w->SaveTreeAs(tmp.wide("x.xml"), false));
  }
  std::unique_ptr<CXMLWrapper> missing(cxml_wrapper_from_file(tmp.wide("none.xml"), u"FILE_INI"));
  EXPECT_EQ(missing->GetRoot(), nullptr);
  EXPECT_EQ(missing->GetLastErrorCode(), 1);
  // The negative size must be refused before it can be taken as a huge unsigned length.
  std::unique_ptr<CXMLWrapper> negative(
      cxml_wrapper_from_memory(reinterpret_cast<const uint8_t*>("<a/>"), -4, u"a"));
  EXPECT_EQ(negative->GetRoot(), nullptr);
  // None of the failed saves above may leave a file behind.
  EXPECT_FALSE(Exists(tmp / "x.xml"));
}

// A root that has only properties counts as having nothing to save. Adding one child is enough to
// make the same tree savable.
TEST(XmlWrapper, ATreeWithoutChildListCannotBeSaved) {
  TempFolder tmp;
  auto w = FromText("<FILE_INI><p n='only'>root property</p></FILE_INI>");
  ASSERT_NE(w->GetRoot(), nullptr);
  EXPECT_FALSE(w->SaveTreeAs(tmp.wide("x.xml"), false));
  uint8_t* buffer = nullptr;
  // An arbitrary value that must survive, showing that a failed save does not touch its outputs.
  uint32_t size = 77;
  EXPECT_FALSE(w->SaveTreeToMemory(buffer, size, false));
  EXPECT_EQ(size, 77u);
  EXPECT_FALSE(w->SaveTree());  // parsed from memory: no document file
  EXPECT_FALSE(Exists(tmp / "x.xml"));
  w->GetRoot()->AddChild(u"S", u"1", false);
  EXPECT_TRUE(w->SaveTreeAs(tmp.wide("x.xml"), false));
}

TEST(XmlWrapper, SavingWithReloadReplacesTheDocumentEvenWhenItCannotBeRead) {
  TempFolder tmp;
  auto w = FromText("<FILE_INI><e c='S' i='1'><p n='k'>v</p></e></FILE_INI>");
  ASSERT_TRUE(w->HasDocument());
  // The folder does not exist, so nothing is written, yet the reload has already given up the old
  // document. The tree itself stays whole.
  EXPECT_FALSE(w->SaveTreeAs(tmp.wide("no/folder/x.xml"), true));
  EXPECT_FALSE(w->HasDocument());
  ASSERT_NE(w->GetRoot(), nullptr);
  EXPECT_EQ(*w->GetRoot()->FindChild(u"S", u"1")->FindProperty(u"k"), u"v");
  // With the document gone there is no file name to save to, so both short forms fail.
  EXPECT_FALSE(w->SaveTree());
  EXPECT_FALSE(w->SaveDocument());
}

TEST(XmlWrapper, DocumentPathDropsTheFileSchemeOnlyAtTheStartAndDecodesSpaces) {
  TempFolder tmp;
  // The percent signs are literally in the file's name on disk. The decoded path therefore names a
  // different file from the one that was opened.
  const std::string name = "a%20b%20c.xml";
  WriteFile(tmp / name, "<FILE_INI><e c='S' i='1'/></FILE_INI>");
  std::unique_ptr<CXMLWrapper> plain(cxml_wrapper_from_file(tmp.wide(name), u"FILE_INI"));
  EXPECT_EQ(plain->GetDocumentPath(), tmp.wide("a b c.xml"));
  std::unique_ptr<CXMLWrapper> url(cxml_wrapper_from_file(u"file://" + tmp.wide(name), u"FILE_INI"));
  ASSERT_NE(url->GetRoot(), nullptr);
  // The temporary path starts with a slash, so the URL has three. All three go with the scheme,
  // and the result lacks its leading slash.
  EXPECT_EQ(url->GetDocumentPath(), tmp.wide("a b c.xml").substr(1));
  auto memory = FromText("<FILE_INI/>");
  EXPECT_EQ(memory->GetDocumentUrl(), u"");
  EXPECT_EQ(memory->GetDocumentPath(), u"");
}

// The wrapper holds the element tree and the parsed document side by side. Changes to the tree
// reach the document only through the update calls, and SaveDocumentAs writes the document, not
// the tree.
TEST(XmlWrapper, PatchingTheLoadedDocumentFromTheTree) {
  TempFolder tmp;
  auto w = FromText(
      "<FILE_INI><e c='S' i='1'><p n='a'>1</p><p n='b'>2</p><p n='gone'>x</p>"
      "<e c='Old' i='o'/><e c='Keep' i='k'><p n='z'>z</p></e></e></FILE_INI>");
  IElem* s = w->GetRoot()->FindChild(u"S", u"1");
  ASSERT_NE(s, nullptr);
  w->SetDocumentProperty(s, u"a", u"changed");  // the node's first child is never looked at
  w->SetDocumentProperty(s, u"b", u"two");
  // An empty source path means that the loaded document is written.
  ASSERT_TRUE(w->SaveDocumentAs(tmp.wide("patched.xml"), u""));
  std::string text = ReadFile(tmp / "patched.xml");
  EXPECT_NE(text.find("<p n=\"a\">1</p>"), std::string::npos) << text;
  EXPECT_NE(text.find("<p n=\"b\">two</p>"), std::string::npos) << text;

  s->RemoveProperty(u"gone");
  s->SetProperty(u"added", u"new");
  s->RemoveChild(s->FindChild(u"Old", u"o"));
  s->FindChild(u"Keep", u"k")->SetProperty(u"z", u"zz");
  s->AddChild(u"Fresh", u"f", false)->PutProperty(u"q", u"1", false);
  // With these flags the update carries properties and children over, in both directions: added
  // ones appear and removed ones disappear, nested changes included.
  w->UpdateDocumentNode(s, true, false);
  ASSERT_TRUE(w->SaveDocumentAs(tmp.wide("updated.xml"), u""));
  std::unique_ptr<CXMLWrapper> back(cxml_wrapper_from_file(tmp.wide("updated.xml"), u"FILE_INI"));
  IElem* bs = back->GetRoot()->FindChild(u"S", u"1");
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(bs->FindProperty(u"gone"), nullptr);
  EXPECT_EQ(*bs->FindProperty(u"added"), u"new");
  EXPECT_EQ(bs->FindChild(u"Old", u"o"), nullptr);
  EXPECT_EQ(*bs->FindChild(u"Keep", u"k")->FindProperty(u"z"), u"zz");
  EXPECT_EQ(*bs->FindChild(u"Fresh", u"f")->FindProperty(u"q"), u"1");
  // The command's status is not returned, so "ok" is echoed only if xmllint accepts the file.
  EXPECT_NE(RunCommand("xmllint --noout " + (tmp / "updated.xml") + " && echo ok").find("ok"),
            std::string::npos);

  // The attribute update leaves properties alone; an element is found by its own name and id,
  // so a renamed element no longer finds its node.
  s->SetProperty(u"added", u"later");
  w->UpdateDocumentNode(s, false, true);
  ASSERT_TRUE(w->SaveDocumentAs(tmp.wide("attributes.xml"), u""));
  // The document still has the value from the previous update, not "later".
  EXPECT_NE(ReadFile(tmp / "attributes.xml").find(">new<"), std::string::npos);
  // The new id exists only in the tree; the document still has the node as S with id 1. The update
  // finds no match and changes nothing, hence the identical files.
  s->SetId(u"renamed");
  w->UpdateDocumentNode(s, true, false);
  ASSERT_TRUE(w->SaveDocumentAs(tmp.wide("renamed.xml"), u""));
  EXPECT_EQ(ReadFile(tmp / "renamed.xml"), ReadFile(tmp / "attributes.xml"));
  // A source file is copied through libxml2 as it is.
  ASSERT_TRUE(w->SaveDocumentAs(tmp.wide("copy.xml"), tmp.wide("patched.xml")));
  EXPECT_EQ(ReadFile(tmp / "copy.xml"), ReadFile(tmp / "patched.xml"));
  // With a source path given, the loaded document is no fallback: a source that cannot be read
  // fails the call.
  EXPECT_FALSE(w->SaveDocumentAs(tmp.wide("copy2.xml"), tmp.wide("missing.xml")));
}

TEST(XmlWrapper, AWrapperAroundAnElementLeavesItToItsOwner) {
  auto element = std::make_unique<CElem>(u"Owned", u"7");
  element->PutProperty(u"k", u"v", false);
  {
    std::unique_ptr<CXMLWrapper> w(cxml_wrapper_from_elem(element.get(), u"DOC"));
    // The same pointer and not a copy, so the element must outlive the wrapper.
    EXPECT_EQ(w->GetRoot()->FirstChild(), element.get());
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(w->SaveTreeToMemory(buffer, size, true));
    EXPECT_NE(std::string(reinterpret_cast<char*>(buffer), size).find("<e c=\"Owned\" i=\"7\">"),
              std::string::npos);
    EXPECT_TRUE(w->HasDocument());
    delete[] buffer;
  }
  // Had the wrapper deleted the element with its own tree, this would read freed memory.
  EXPECT_EQ(*element->FindProperty(u"k"), u"v");  // still alive
  element->ClearModified();
  std::unique_ptr<CXMLWrapper> empty(cxml_wrapper_from_elem(nullptr, u"DOC"));
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  // A null element still gives a savable document with an empty root, unlike a parsed root that
  // has only properties.
  EXPECT_TRUE(empty->SaveTreeToMemory(buffer, size, false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), "<?xml version=\"1.0\"?>\n<DOC/>\n");
  delete[] buffer;
}

TEST(XmlWrapper, CopyFromReplacesTheTreeAndChildIdsListTheChildren) {
  auto w = FromText("<FILE_INI><e c='Old' i='1'/></FILE_INI>");
  CElem source(u"src", u"");
  source.PutProperty(u"p", u"1", false);
  source.AddChild(u"A", u"x", false);
  source.AddChild(u"B", u"y", false);
  w->CopyFrom(&source);
  // The old entry must go, since the list is refilled on each call, and a null element leaves it
  // empty.
  std::vector<std::u16string> ids{u"stale"};
  w->GetChildIds(w->GetRoot(), ids);
  // The ids come in the order the children were added. The earlier child's id "1" is missing
  // because the copy replaced the whole tree.
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_EQ(*w->GetRoot()->FindProperty(u"p"), u"1");
  w->GetChildIds(nullptr, ids);
  EXPECT_TRUE(ids.empty());
}

}  // namespace
