// The settings store on real files: sections with typed keys written, saved and read back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "foundation/xml/gestore_ini.h"
#include "temp_folder.h"

namespace {

using Ids = std::vector<std::u16string>;

// Takes ownership of the raw pointer from the factory, so the store dies with the test's scope. It
// starts with no document open; a test must call Open before its writes can reach a file.
std::unique_ptr<CGestoreIni> Store() {
  return std::unique_ptr<CGestoreIni>(CreateGestoreIni());
}

// Writes through one store, checks the raw file text, then reads through a second store, so the
// values read can only come from disk.
TEST(GestoreIni, SectionsWithTypedKeysSurviveASaveAndAReopen) {
  TempFolder tmp;
  const std::u16string path = tmp.wide("user/ini/settings.ini");
  {
    auto ini = Store();
    ASSERT_TRUE(ini->Open(path));  // makes the folders, not the file
    EXPECT_TRUE(Exists(tmp / "user/ini"));
    EXPECT_FALSE(Exists(tmp / "user/ini/settings.ini"));
    // The name and id stay selected for the calls that follow, until the next SelectSection.
    ini->SelectSection(u"Fus", u"16");
    ini->SetString(u"UDM", u"km/h");
    ini->SetInt(u"NDEC", -2);
    // Above INT32_MAX (2147483647), so a detour through a signed 32-bit value would show.
    ini->SetUInt(u"Code", 4000000000u);
    ini->SetBool(u"On", true);
    // Seven digits against the six significant ones that are stored: the file gets 1.23457e+06 and
    // the later read gives 1234570, so the last digit is lost for good.
    ini->SetDouble(u"Scale", 1234567.0);
    ini->SetFloat(u"Gain", 1.5f);
    ini->SetShort(u"Short", -5);
    ini->SetDoublePrecision(u"Pi", 3.14159265, 2, true);
    // Passed as b, a but stored as a,b: the text follows sorted order, not the order of the call.
    ini->SetList(u"Tags", {u"b", u"a"});
    ini->SetStringScrambled(u"Hidden", u"caf\u00E9");
    // Shares id 16 with the first section, while the next one shares the name Fus. Only name and
    // id together identify a section.
    ini->SelectSection(u"Fnd", u"16");
    ini->SetInt(u"NDEC", 3);
    ini->SelectSection(u"Fus", u"20");
    ini->SetString(u"UDM", u"mph");
    ASSERT_TRUE(ini->Save());
  }
  const std::string text = ReadFile(tmp / "user/ini/settings.ini");
  EXPECT_NE(text.find("<FILE_INI>"), std::string::npos);
  // A section is an e element with its name in c and its id in i; its keys are p elements named by
  // n.
  EXPECT_NE(text.find("<e c=\"Fus\" i=\"16\">"), std::string::npos);
  EXPECT_NE(text.find("<p n=\"Scale\">1.23457e+06</p>"), std::string::npos);
  EXPECT_NE(text.find("<p n=\"Gain\">1.500000</p>"), std::string::npos);
  EXPECT_NE(text.find("<p n=\"Pi\">3.14</p>"), std::string::npos);
  EXPECT_NE(text.find("<p n=\"Tags\">a,b</p>"), std::string::npos);

  auto ini = Store();
  ASSERT_TRUE(ini->Open(path));
  // The leftover entry proves that GetNames replaces the vector's content and does not append to
  // it.
  Ids ids{u"stale"};
  ini->GetNames(u"Fus", ids);
  EXPECT_EQ(ids, (Ids{u"16", u"20"}));
  Ids names;
  ini->GetSectionNames(names);
  // One entry per section in the order they were made, so a name with two ids appears twice.
  EXPECT_EQ(names, (Ids{u"Fus", u"Fnd", u"Fus"}));
  ini->SelectSection(u"Fus", u"16");
  std::u16string s;
  int32_t i = 0;
  uint32_t u = 0;
  bool b = false;
  double d = 0;
  float f = 0;
  int16_t sh = 0;
  EXPECT_TRUE(ini->GetString(u"UDM", s));
  EXPECT_EQ(s, u"km/h");
  EXPECT_TRUE(ini->GetInt(u"NDEC", i));
  EXPECT_EQ(i, -2);
  EXPECT_TRUE(ini->GetUInt(u"Code", u));
  EXPECT_EQ(u, 4000000000u);
  EXPECT_TRUE(ini->GetBool(u"On", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(ini->GetDouble(u"Scale", d));
  EXPECT_EQ(d, 1234570.0);
  EXPECT_TRUE(ini->GetFloat(u"Gain", f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(ini->GetShort(u"Short", sh));
  EXPECT_EQ(sh, -5);
  std::set<std::u16string> tags;
  EXPECT_TRUE(ini->GetList(u"Tags", tags));
  EXPECT_EQ(tags, (std::set<std::u16string>{u"a", u"b"}));
  EXPECT_TRUE(ini->GetStringScrambled(u"Hidden", s));
  EXPECT_EQ(s, u"caf\u00E9");
  // Searches only for the ASCII letters, so the check does not depend on how the accented one is
  // encoded.
  EXPECT_EQ(text.find("caf"), std::string::npos);
  ini->SelectSection(u"Fnd", u"16");
  EXPECT_TRUE(ini->GetInt(u"NDEC", i));
  EXPECT_EQ(i, 3);
  // UDM exists under Fus 16, but a lookup does not fall back to another section with the same id.
  EXPECT_FALSE(ini->GetString(u"UDM", s));
  EXPECT_EQ(s, u"caf\u00E9");  // untouched
}

// One variable holding 99 goes through all the failing reads, so a read that wrote a default
// before answering false would be noticed.
TEST(GestoreIni, ReadsAnswerFalseWithoutASelectedSectionOrAKey) {
  TempFolder tmp;
  WriteFile(tmp / "f.ini", "<FILE_INI><e c='S' i='1'><p n='k'>5</p></e></FILE_INI>");
  auto ini = Store();
  int32_t v = 99;
  EXPECT_FALSE(ini->GetInt(u"k", v));  // nothing open
  ASSERT_TRUE(ini->Open(tmp.wide("f.ini")));
  EXPECT_FALSE(ini->GetInt(u"k", v));  // no section selected
  ini->SelectSection(u"S", u"2");
  EXPECT_FALSE(ini->GetInt(u"k", v));
  ini->SelectSection(u"S", u"1");
  EXPECT_FALSE(ini->GetInt(u"other", v));
  EXPECT_EQ(v, 99);
  EXPECT_TRUE(ini->GetInt(u"k", v));
  EXPECT_EQ(v, 5);
  std::set<std::u16string> list{u"x"};
  ini->SelectSection(u"Missing", u"1");
  // Unlike GetNames, a failed GetList leaves the caller's container as it was.
  EXPECT_FALSE(ini->GetList(u"k", list));
  EXPECT_EQ(list.size(), 1u);
}

// Nothing is saved here: the typed getters convert the text held in the open document, whichever
// setter wrote it.
TEST(GestoreIni, ConversionsOfStoredTexts) {
  TempFolder tmp;
  auto ini = Store();
  ASSERT_TRUE(ini->Open(tmp.wide("c.ini")));
  ini->SelectSection(u"S", u"1");
  // Any text but exactly "0" counts as true, even an empty one or "false". The variable starts
  // false so that true must come from the call.
  for (const char16_t* t : {u"", u"00", u"false"}) {
    ini->SetString(u"b", t);
    bool b = false;
    EXPECT_TRUE(ini->GetBool(u"b", b));
    EXPECT_TRUE(b);
  }
  ini->SetString(u"b", u"0");
  bool b = true;
  EXPECT_TRUE(ini->GetBool(u"b", b));
  EXPECT_FALSE(b);
  ini->SetString(u"s", u"70000");
  int16_t sh = 0;
  EXPECT_TRUE(ini->GetShort(u"s", sh));
  // Narrowed to 16 bits, not clamped: 70000 - 65536 = 4464.
  EXPECT_EQ(sh, 4464);
  ini->SetString(u"n", u"not a number");
  int32_t i = 5;
  // True says that the key exists, not that its text is a number; unparsable text overwrites the 5
  // with 0.
  EXPECT_TRUE(ini->GetInt(u"n", i));
  EXPECT_EQ(i, 0);
  // An empty list is stored as a lone comma, which reads back as one empty entry. Empty lists
  // therefore do not survive a round trip.
  ini->SetList(u"empty", {});
  std::u16string raw;
  EXPECT_TRUE(ini->GetString(u"empty", raw));
  EXPECT_EQ(raw, u",");
  std::set<std::u16string> set;
  EXPECT_TRUE(ini->GetList(u"empty", set));
  EXPECT_EQ(set, (std::set<std::u16string>{u""}));
  ini->SetList(u"l", {u"", u"a"});
  EXPECT_TRUE(ini->GetString(u"l", raw));
  EXPECT_EQ(raw, u",a");
}

TEST(GestoreIni, SectionsAreMatchedByNameAndIdAndMadeWhenMissing) {
  TempFolder tmp;
  auto ini = Store();
  ASSERT_TRUE(ini->Open(tmp.wide("s.ini")));
  ini->SelectSection(u"Fus", u"16");
  ini->SetString(u"UDM", u"a");
  ini->SelectSection(u"Fus", u"17");
  ini->SetString(u"UDM", u"b");
  Ids ids;
  ini->GetNames(u"Fus", ids);
  EXPECT_EQ(ids, (Ids{u"16", u"17"}));
  // An empty id gets a generated one, so the next access makes yet another section.
  ini->SelectSection(u"Gen", u"");
  ini->SetInt(u"k", 1);
  ini->SetInt(u"k", 2);
  ini->GetNames(u"Gen", ids);
  // The two writes to k each made a section, with different generated ids.
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  ini->SelectSection(u"", u"1");
  ini->SetInt(u"ignored", 1);
  Ids names;
  ini->GetSectionNames(names);
  // Two Fus and two Gen sections; the write under an empty name made none.
  EXPECT_EQ(names.size(), 4u);
}

TEST(GestoreIni, AFileWithoutUsableDocumentIsReplacedOnlyBySave) {
  TempFolder tmp;
  for (const std::string content : {"garbage", "<OTHER/>", "<FILE_INI><p n='x'>root only</p></FILE_INI>"}) {
    // Written anew on each pass, because the pass before saved a good document over it.
    WriteFile(tmp / "bad.ini", content);
    auto ini = Store();
    ASSERT_TRUE(ini->Open(tmp.wide("bad.ini")));
    EXPECT_EQ(ReadFile(tmp / "bad.ini"), content);  // opening writes nothing
    ini->SelectSection(u"S", u"1");
    ini->SetInt(u"k", 7);
    ASSERT_TRUE(ini->Save());
    auto again = Store();
    ASSERT_TRUE(again->Open(tmp.wide("bad.ini")));
    again->SelectSection(u"S", u"1");
    int32_t v = 0;
    EXPECT_TRUE(again->GetInt(u"k", v));
    EXPECT_EQ(v, 7);
  }
}

TEST(GestoreIni, ASectionlessFileCannotBeSavedUntilAKeyIsWritten) {
  TempFolder tmp;
  WriteFile(tmp / "empty.ini", "<FILE_INI/>");
  auto ini = Store();
  ASSERT_TRUE(ini->Open(tmp.wide("empty.ini")));
  EXPECT_FALSE(ini->Save());
  ini->SelectSection(u"S", u"1");
  // Even a false value creates the key and its section, which is enough for Save to accept the
  // document.
  ini->SetBool(u"k", false);
  EXPECT_TRUE(ini->Save());
}

TEST(GestoreIni, AFailedOpenKeepsTheEarlierDocumentReadableButUnsaveable) {
  TempFolder tmp;
  WriteFile(tmp / "blocker", "a file");
  auto ini = Store();
  ASSERT_TRUE(ini->Open(tmp.wide("a.ini")));
  ini->SelectSection(u"S", u"1");
  ini->SetInt(u"k", 1);
  // A regular file stands where a folder is needed, so the folders cannot be made. a.ini was never
  // saved explicitly; this call writes it before failing.
  EXPECT_FALSE(ini->Open(tmp.wide("blocker/sub/b.ini")));
  EXPECT_TRUE(Exists(tmp / "a.ini"));  // the earlier document went to its own file first
  int32_t v = 0;
  EXPECT_TRUE(ini->GetInt(u"k", v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(ini->Save());
  EXPECT_FALSE(ini->Open(u""));
}

TEST(GestoreIni, OpeningTheSamePathAgainDropsUnsavedChanges) {
  TempFolder tmp;
  auto ini = Store();
  ASSERT_TRUE(ini->Open(tmp.wide("same.ini")));
  ini->SelectSection(u"S", u"1");
  ini->SetInt(u"k", 1);
  ASSERT_TRUE(ini->Save());
  // Only in memory. Opening another path would save it first, but reopening the same path reloads
  // the 1 from disk.
  ini->SetInt(u"k", 2);
  ASSERT_TRUE(ini->Open(tmp.wide("same.ini")));
  int32_t v = 0;
  EXPECT_TRUE(ini->GetInt(u"k", v));  // the section stays selected across opens
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(Store()->Save());  // nothing open
}

}  // namespace
