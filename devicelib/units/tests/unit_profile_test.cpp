// The unit profile against real "units.xml" files in a temporary folder tree.
#include "units/unit_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "foundation/fs/file_system.h"
#include "profile_files.h"
#include "units/unit_catalogue.h"
#include "units/unit_profile_queries.h"

namespace {

// Runs the unit profile against real files: the fixture empties the profile folders before its
// tests, which then build a profile, change it or the file behind it, and compare lookups,
// listings and raw file text. Find turns one lookup into a Found value, so the return flag, unit
// and decimals are checked together. A code packs the quantity in its low 7 bits and the object in
// the next 8, with position and detail bits from bit 15 up. The file is the state that carries
// over from one profile to the next, so a hand-edited file has to be in place before the profile
// that is queried is built or reloaded.
class UnitProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearProfileFolders(); }
  std::unique_ptr<CUnitProfile> Fresh() { return std::make_unique<CUnitProfile>(); }
};

struct Found {
  bool exact;
  std::string unit;
  int32_t decimals;
  bool operator==(const Found&) const = default;
};
// Lives in the same namespace as Found, so that argument-dependent lookup lets GoogleTest print
// the three values of a failed comparison instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Found& f) {
  return o << "{" << f.exact << ", " << f.unit << ", " << f.decimals << "}";
}

Found Find(CUnitProfile& p, uint32_t code, const std::string& channel = "") {
  // The "?" and -99 are sentinels: if FindUnit left an output unset, they would show up in the
  // comparison instead of passing as an empty unit or zero decimals.
  Found f{false, "?", -99};
  f.exact = p.FindUnit(code, channel, f.unit, f.decimals);
  return f;
}

TEST_F(UnitProfileTest, AFreshProfileHoldsTheDefaultEntries) {
  ASSERT_FALSE(Exists(ProfileFile()));
  Fresh().reset();
  // Both sides are compared in canonical form, so differences such as attribute order do not
  // matter. An empty result means the text could not be canonicalised, which the assertion reports
  // before either value is dereferenced.
  const auto written = Canonical(ProfileFile());
  const auto golden = Canonical(std::string(UNITS_GOLDEN_DIR) + "/fresh_units.xml");
  ASSERT_TRUE(written && golden) << "xmllint (libxml2-utils) is needed";
  EXPECT_EQ(*written, *golden);
  // Formatted, with the encoding declared.
  const std::string text = ReadFile(ProfileFile());
  // Canonical form drops the XML declaration, so the layout is checked on the raw text. rfind with
  // start 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(
      text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UserUnitsOfMeasure>\n  <PhysicalQuantity", 0),
      0u)
      << text.substr(0, 120);
}

TEST_F(UnitProfileTest, LookupsFallBackFromChannelToObjectToQuantity) {
  auto p = Fresh();
  // 10644 is 20 + 83 * 128, so this is quantity 20 with object 83, stored under its own entry.
  EXPECT_EQ(Find(*p, 10644), (Found{true, "km/h", 1}));
  EXPECT_EQ(Find(*p, 16), (Found{true, "km/h", 0}));
  // Object 0 with a channel name: the second query is the quantity default, whose decimals count.
  EXPECT_EQ(Find(*p, 16, "GPS Speed"), (Found{false, "km/h", 0}));
  // Another object falls back to the quantity default's unit with the catalogue's decimals.
  const uint32_t wheelSpeed = 16 + 14 * 32768 + 87 * 128;
  EXPECT_EQ(Find(*p, wheelSpeed), (Found{false, "km/h", CatalogueUnitDecimals(wheelSpeed, u"km/h")}));

  // From here object 87 has a default and one named channel. The code is given without position
  // bits, yet the lookups below that carry position 14 must find it.
  p->SetUnit(16 + 87 * 128, "", "mph", 1);
  p->SetUnit(16 + 87 * 128, "Front Left", "m/s", 3);
  EXPECT_EQ(Find(*p, wheelSpeed), (Found{true, "mph", 1}));
  EXPECT_EQ(Find(*p, wheelSpeed, "Front Left"), (Found{true, "m/s", 3}));
  // An unknown channel takes both unit and decimals from the object's default, but reports false
  // because the entry asked for does not exist. The earlier fallback to the quantity kept only the
  // unit.
  EXPECT_EQ(Find(*p, wheelSpeed, "Rear Left"), (Found{false, "mph", 1}));
  // A channel called "Default" is the object default.
  EXPECT_EQ(Find(*p, wheelSpeed, "Default"), (Found{true, "mph", 1}));
  // Codes that differ only in position or details share one entry.
  EXPECT_EQ(Find(*p, 16 + 87 * 128 + (3u << 15) + (2u << 23)), (Found{true, "mph", 1}));

  // A code the profile knows nothing of answers the catalogue's defaults.
  EXPECT_EQ(Find(*p, 9234), (Found{false, "sec", CatalogueUnitDecimals(9234, u"sec")}));
  EXPECT_EQ(Find(*p, 15), (Found{false, "rpm", 0}));
  EXPECT_EQ(Find(*p, 28), (Found{false, "", 0}));
}

// Tells an empty "Unit" from a missing one: the empty text is a stored choice and is returned as
// it stands, while the missing attribute is filled in with "C", not with the "F" stored for the
// quantity. Either way the entry exists, so the lookup is exact.
TEST_F(UnitProfileTest, EntryAttributesAsWritten) {
  // Building and destroying one profile leaves the folders in place, so the hand-written file can
  // be put there.
  Fresh().reset();
  // Hand-edited file: an empty unit, a missing unit, a decimals text without a number, a
  // changed "Text" and an element the profile does not know.
  WriteFile(ProfileFile(), R"(<?xml version="1.0"?>
<UserUnitsOfMeasure>
  <Note>kept</Note>
  <PhysicalQuantity Val="17" Text="anything">
    <MeasuredObject Val="0" Text="x"><Channel Name="Default" Unit="F" Decimals="2"/></MeasuredObject>
    <MeasuredObject Val="33" Text="y"><Channel Name="Default" Unit="" Decimals="x"/>
      <Channel Name="Radiator" Decimals="4"/></MeasuredObject>
  </PhysicalQuantity>
</UserUnitsOfMeasure>
)");
  auto p = Fresh();
  EXPECT_EQ(Find(*p, 17), (Found{true, "F", 2}));
  EXPECT_EQ(Find(*p, 17 + 33 * 128), (Found{true, "", 0}));
  EXPECT_EQ(Find(*p, 17 + 33 * 128, "Radiator"), (Found{true, "C", 4}));
  std::string unit;
  EXPECT_TRUE(p->FindUnitText(17 + 33 * 128, "Radiator", unit));
  EXPECT_EQ(unit, "C");
  // Object 23 has no entry. The result is false, but the output still receives the quantity's "F",
  // so a caller must not take false to mean that the text was left alone.
  EXPECT_FALSE(p->FindUnitText(17 + 23 * 128, "", unit));
  EXPECT_EQ(unit, "F");
  // Object 33 has its own empty unit, yet the answer is "F": this lookup goes by the quantity part
  // of the code.
  EXPECT_TRUE(p->FindQuantityUnitText(17 + 33 * 128, unit));
  EXPECT_EQ(unit, "F");
  // Saving keeps elements the profile does not understand, so a user's own additions to the file
  // are not lost.
  p->Save();
  EXPECT_NE(ReadFile(ProfileFile()).find("<Note>kept</Note>"), std::string::npos);
}

// SetUnitText changes the memory only, while SetUnit also writes the file. A write covers the
// whole document, so the pending "ft" goes out together with "psi", whereas the later "mph" for
// code 20 is still unsaved when Reload discards it.
TEST_F(UnitProfileTest, ChangesReachTheFileAndSurviveAReload) {
  auto p = Fresh();
  p->SetUnitText(8, "", "ft");
  EXPECT_EQ(ReadFile(ProfileFile()).find("Unit=\"ft\""), std::string::npos);  // in memory only
  EXPECT_EQ(Find(*p, 8), (Found{true, "ft", 2}));
  p->SetUnit(14, "", "psi", 1);
  EXPECT_NE(ReadFile(ProfileFile()).find("Unit=\"psi\""), std::string::npos);
  EXPECT_NE(ReadFile(ProfileFile()).find("Unit=\"ft\""), std::string::npos);  // written with it
  p->SetUnitText(20, "", "mph");
  p->Reload();  // drops what was not saved
  EXPECT_EQ(Find(*p, 20), (Found{true, "km/h", 1}));
  p->SetUnit(17 + 86 * 128, "LF Tire \"Surface\"", "F", 0);
  // The first profile is destroyed before the second is built, so the values below can only have
  // come from the file.
  p.reset();

  auto again = Fresh();
  EXPECT_EQ(Find(*again, 14), (Found{true, "psi", 1}));
  EXPECT_EQ(Find(*again, 8), (Found{true, "ft", 2}));
  EXPECT_EQ(Find(*again, 17 + 86 * 128, "LF Tire \"Surface\""), (Found{true, "F", 0}));
}

// Channel names end up in XPath queries, where an unquoted apostrophe or bracket could end the
// literal and change what is matched. The names cover each quote alone, both together, and text
// that looks like query syntax.
TEST_F(UnitProfileTest, ChannelNamesWithEitherQuoteMatchOnlyThemselves) {
  auto p = Fresh();
  const std::string names[] = {"say \"hi\"", "it's", "both ' and \"", "'\"'\"", "", "]|//*[1]", "Default\""};
  int decimals = 0;
  // Each name gets its own index as decimals, "it's" 1 and the last one 6, so a lookup that hit a
  // neighbouring entry would return a different number.
  for (const std::string& name : names) p->SetUnit(14 + 4 * 128, name, "psi", decimals++);
  decimals = 0;
  for (const std::string& name : names) {
    const int expected = name.empty() ? 0 : decimals;  // the empty name is "Default", set last
    // The empty name stands at index 4 of the list, hence its 4 decimals. It addresses the
    // object's default entry, not a channel without a name.
    EXPECT_EQ(Find(*p, 14 + 4 * 128, name), (Found{true, "psi", name.empty() ? 4 : expected})) << name;
    ++decimals;
  }
  EXPECT_FALSE(Find(*p, 14 + 4 * 128, "say hi").exact);
  EXPECT_FALSE(Find(*p, 14 + 4 * 128, "its").exact);
  std::vector<SUserUnitEntry> entries;
  p->ListEntries(entries);
  size_t named = 0;
  for (const SUserUnitEntry& e : entries)
    if (e.code == 14 + 4 * 128 && !e.channelName.empty()) ++named;
  // The default entry is listed with an empty channel name, so of the seven names set here six are
  // counted.
  EXPECT_EQ(named, std::size(names) - 1);
}

// XPath 1.0 string literals have no escape character. Text with one kind of quote is therefore
// wrapped in the other kind, and text with both is cut at the apostrophes and joined with concat.
// A leading apostrophe leaves an empty first piece, as in the last case.
TEST(XPathLiteral, QuotesEveryKindOfText) {
  EXPECT_EQ(XPathLiteral("plain"), "\"plain\"");
  EXPECT_EQ(XPathLiteral("it's"), "\"it's\"");
  EXPECT_EQ(XPathLiteral("say \"hi\""), "'say \"hi\"'");
  EXPECT_EQ(XPathLiteral("a'b\"c"), "concat('a', \"'\", 'b\"c')");
  EXPECT_EQ(XPathLiteral("'\""), "concat('', \"'\", '\"')");
}

TEST_F(UnitProfileTest, AnUnreadableFileIsMovedAsideNeverOverwritten) {
  ClearProfileFolders();
  IFileSystem::CreateFolderTree(Utf8ToWStr(ProfilesFolder()), true);
  const std::string broken = "<UserUnitsOfMeasure><PhysicalQuantity";
  struct Case {
    std::vector<std::string> taken;  // "_err" names that exist already
    std::string expected;            // where the broken file must end up
  } const cases[] = {{{}, "units.xml_err"},
                     {{"units.xml_err"}, "units.xml_err1"},
                     {{"units.xml_err", "units.xml_err1"}, "units.xml_err2"}};
  // Each round starts from empty folders, with the listed names already taken. The suffix search
  // has to skip them: with "_err" and "_err1" present, the broken file goes to "_err2".
  for (const Case& c : cases) {
    ClearProfileFolders();
    IFileSystem::CreateFolderTree(Utf8ToWStr(ProfilesFolder()), true);
    for (const std::string& name : c.taken) WriteFile(ProfilesFolder() + name, "earlier " + name);
    WriteFile(ProfileFile(), broken);
    auto p = Fresh();
    // Checked while the profile is still alive, which shows that the file is moved during
    // construction and not at the first save.
    EXPECT_EQ(ReadFile(ProfilesFolder() + c.expected), broken) << c.expected;
    // The earlier files must keep their text, since a user may still want to recover data from
    // them.
    for (const std::string& name : c.taken) EXPECT_EQ(ReadFile(ProfilesFolder() + name), "earlier " + name);
    EXPECT_EQ(Find(*p, 16), (Found{true, "km/h", 0}));
    p.reset();
    EXPECT_TRUE(Canonical(ProfileFile())) << "a new profile replaces it";
  }
  // A parsable file of another kind is put aside the same way.
  ClearProfileFolders();
  IFileSystem::CreateFolderTree(Utf8ToWStr(ProfilesFolder()), true);
  WriteFile(ProfileFile(), "<FILE_INI/>");
  // This text is well-formed XML, so parsing succeeds and the root element's name is what marks it
  // as foreign.
  Fresh().reset();
  EXPECT_EQ(ReadFile(ProfilesFolder() + "units.xml_err"), "<FILE_INI/>");
}

TEST_F(UnitProfileTest, SavesNeverWriteThroughALinkAndAFifoHangsNothing) {
  TempFolder outside;
  IFileSystem::CreateFolderTree(Utf8ToWStr(ProfilesFolder()), true);
  // A link at the old name of the file a save writes first, pointing out of the folder.
  WriteFile(outside / "target", "keep");
  // If the save opened this name in the ordinary way, it would follow the link and overwrite the
  // target outside the profile folder.
  std::filesystem::create_symlink(outside / "target", ProfileFile() + ".tmp");
  {
    auto p = Fresh();
    p->SetUnit(16, "", "mph", 1);
  }
  EXPECT_EQ(ReadFile(outside / "target"), "keep");
  EXPECT_TRUE(Canonical(ProfileFile()));
  // No file of the profile's save is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(ProfilesFolder())) {
    // The planted link may remain, so its name is accepted next to the profile; any other name
    // would be a leftover of the save.
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "units.xml" || name == "units.xml.tmp") << name;
  }
  // A FIFO in the profile's place is no profile: it is neither read nor replaced.
  ClearProfileFolders();
  IFileSystem::CreateFolderTree(Utf8ToWStr(ProfilesFolder()), true);
  // Opening a FIFO for reading normally blocks until a writer appears, so a profile that opened it
  // like a regular file would hang this test.
  ASSERT_EQ(::mkfifo(ProfileFile().c_str(), 0600), 0);
  {
    auto p = Fresh();
    EXPECT_EQ(Find(*p, 16), (Found{true, "km/h", 0}));
    p->SetUnit(16, "", "mph", 1);
  }
  struct stat st {};
  // lstat examines the name itself without following links, so a replacement of the FIFO by a link
  // or a regular file would show.
  ASSERT_EQ(::lstat(ProfileFile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(UnitProfileTest, ListingsSkipWhatNamesNoMeasuredObject) {
  Fresh().reset();
  WriteFile(ProfileFile(), R"(<UserUnitsOfMeasure>
  <PhysicalQuantity Val="0"><MeasuredObject Val="0"><Channel Name="Default" Unit="x"/></MeasuredObject></PhysicalQuantity>
  <PhysicalQuantity Val="51"><MeasuredObject Val="0"><Channel Name="Default" Unit="x"/></MeasuredObject></PhysicalQuantity>
  <PhysicalQuantity Val="18"><MeasuredObject Val="91"><Channel Name="Default" Unit="s"/></MeasuredObject>
    <MeasuredObject Val="103"><Channel Name="Default" Unit="s"/></MeasuredObject>
    <MeasuredObject Val="19"><Channel Name="Default" Unit=" "/><Channel Name="Lap" Unit=" "/></MeasuredObject></PhysicalQuantity>
</UserUnitsOfMeasure>)");
  auto p = Fresh();
  std::vector<uint32_t> codes;
  // Quantities 0 and 51 and objects 91 and 103 of quantity 18 are left out. Only 18/19 survives
  // from the file and comes first, with the missing defaults added after it.
  p->ListCodes(codes);
  EXPECT_EQ(codes.size(), 36u);  // the 35 defaults and 18/19
  EXPECT_EQ(codes.front(), 18 + 19 * 128u);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 18 + 91 * 128u), 0);
  std::vector<SUserUnitEntry> entries(1);  // appended to, not cleared
  p->ListEntries(entries);
  // One element was there before, 35 are defaults, and 18/19 gives two, because entries are listed
  // per channel while codes are listed per object.
  ASSERT_EQ(entries.size(), 1u + 35u + 2u);
  EXPECT_EQ(entries[1].code, 18 + 19 * 128u);
  EXPECT_EQ(entries[1].displayName, u"Lap Time");
  EXPECT_EQ(entries[1].channelName, u"");
  EXPECT_EQ(entries[2].channelName, u"Lap");
}

TEST_F(UnitProfileTest, AutoCalibrationEntries) {
  auto p = Fresh();
  std::string unit = "untouched";
  double value = -1;
  // On a miss both outputs keep their values, so a caller can preset its own defaults.
  EXPECT_FALSE(p->GetAutoCalibration(14, "Brake", unit, value));
  EXPECT_EQ(unit, "untouched");
  p->SetAutoCalibration(14 + 4 * 128, "Brake", "bar", 0.1);
  p->SetAutoCalibration(14 + 4 * 128, "Brake 2", "psi", 1234567);
  p->SetAutoCalibration(14 + 4 * 128 + (3u << 15), "Brake", "kPa", 1.0 / 3);  // position bits: same entry
  p->SetAutoCalibration(14 + 23 * 128, "Brake", "bar", 5);                    // another object
  p->SetAutoCalibration(14 + 4 * 128, "it's \"x\"", "bar", 2);
  EXPECT_TRUE(p->GetAutoCalibration(14 + 4 * 128, "Brake", unit, value));
  EXPECT_EQ(unit, "kPa");
  EXPECT_EQ(value, 1.0 / 3);
  EXPECT_TRUE(p->GetAutoCalibration(14 + 4 * 128, "Brake 2", unit, value));
  EXPECT_EQ(value, 1234567);
  EXPECT_TRUE(p->GetAutoCalibration(14 + 23 * 128, "Brake", unit, value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(p->GetAutoCalibration(14 + 4 * 128, "it's \"x\"", unit, value));
  EXPECT_FALSE(p->GetAutoCalibration(14 + 4 * 128, "its \"x\"", unit, value));
  p->Save();
  const std::string text = ReadFile(ProfileFile());
  // Equal first and last positions mean one container element: later calls must add to the
  // existing one rather than open another.
  EXPECT_EQ(text.find("<AutoCalibration>"), text.rfind("<AutoCalibration>"));
  EXPECT_NE(text.find("<Channel Name=\"Brake\" PhysicalQuantity=\"14\" MeasuredObject=\"4\" Unit=\"kPa\">"
                      "0.3333333333333333</Channel>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(">1234567</Channel>"), std::string::npos);
  p.reset();

  // Values read back exactly after a reload; an entry without a value gives its unit only.
  auto again = Fresh();
  EXPECT_TRUE(again->GetAutoCalibration(14 + 4 * 128, "Brake", unit, value));
  EXPECT_EQ(value, 1.0 / 3);
  std::string edited = ReadFile(ProfileFile());
  // The 12 characters of ">5</Channel>" become "/>", which leaves the element and its unit but no
  // value. The value 5 belongs to object 23 alone, so the search hits the right entry.
  edited.replace(edited.find(">5</Channel>"), 12, "/>");
  WriteFile(ProfileFile(), edited);
  again->Reload();
  unit.clear();
  value = -1;
  EXPECT_FALSE(again->GetAutoCalibration(14 + 23 * 128, "Brake", unit, value));
  EXPECT_EQ(unit, "bar");
  EXPECT_EQ(value, -1);
}

}  // namespace
