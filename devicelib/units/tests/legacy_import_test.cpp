// The one-time take-over of an old "func_settings.ini", written with the settings store.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/fs/file_system.h"
#include "foundation/xml/gestore_ini.h"
#include "profile_files.h"
#include "units/unit_catalogue.h"
#include "units/unit_profile.h"

namespace {

struct Instance {
  const char16_t* section;
  const char16_t* name;
  const char16_t* key;
  const char16_t* text;  // GetString keys
  int32_t number;        // GetInt keys when text is null
};

std::string LegacyFile() {
  return IniFolder() + "func_settings.ini";
}

// The folder must exist before the store is opened in it. A failing ASSERT_TRUE leaves only this
// helper; the calling test runs on.
void WriteLegacyFile(std::initializer_list<Instance> instances) {
  IFileSystem::CreateFolderTree(Utf8ToWStr(IniFolder()), true);
  std::unique_ptr<CGestoreIni> store(CreateGestoreIni());
  ASSERT_TRUE(store->Open(Utf8ToWStr(LegacyFile())));
  for (const Instance& i : instances) {
    store->SelectSection(i.section, i.name);
    if (i.text)
      store->SetString(i.key, i.text);
    else
      store->SetInt(i.key, i.number);
  }
  ASSERT_TRUE(store->Save());
}

// -99 is preset so that a lookup which leaves the decimals untouched shows up in the comparison.
std::pair<std::string, int32_t> Default(CUnitProfile& p, uint32_t code) {
  std::string unit;
  int32_t decimals = -99;
  EXPECT_TRUE(p.FindDefaultUnit(code, unit, decimals)) << code;
  return {unit, decimals};
}

class LegacyImport : public ::testing::Test {
 protected:
  // Profiles persist on disk, so a file left by an earlier test would change what the next one
  // imports.
  void SetUp() override { ClearProfileFolders(); }
};

TEST_F(LegacyImport, UnitsAndDecimalsAreTakenOverOnce) {
  // Instances pair up by the number their name starts with, not by the whole name: "17" supplies
  // the unit and "17_Temp" the decimals of code 17.
  WriteLegacyFile({
      {u"Fus", u"16", u"UDM", u"mph", 0},
      {u"Fus", u"17", u"UDM", u"F", 0},
      {u"Fnd", u"17_Temp", u"NDEC", nullptr, 0},
      {u"Fus", u"526", u"UDM", u"psi", 0},
      {u"Fnd", u"526 Brake", u"NDEC", nullptr, 2},
      {u"Fnd", u"2958 Oil", u"NDEC", nullptr, 7},  // no "Fus" instance: ignored
      {u"Fus", u"14", u"UDM", u"bar", 0},
      {u"Fus", u" 14", u"UDM", u"psi", 0},    // the same code again: the later one wins
      {u"Fus", u"41", u"Other", u"x", 0},     // no "UDM": an empty unit
      {u"Fus", u"Speed", u"UDM", u"m/s", 0},  // no number: code 0
  });
  // Read before the profile exists, because constructing it imports the file and renames it.
  const std::string content = ReadFile(LegacyFile());
  auto p = std::make_unique<CUnitProfile>();
  // Code 16 has no "Fnd" instance, so its decimals come from the catalogue for the imported unit.
  EXPECT_EQ(Default(*p, 16), (std::pair<std::string, int32_t>{"mph", CatalogueUnitDecimals(16, u"mph")}));
  EXPECT_EQ(Default(*p, 17), (std::pair<std::string, int32_t>{"F", 0}));
  EXPECT_EQ(Default(*p, 526), (std::pair<std::string, int32_t>{"psi", 2}));
  // The 7 decimals without a unit change nothing; bar with 2 decimals remains.
  EXPECT_EQ(Default(*p, 2958), (std::pair<std::string, int32_t>{"bar", 2}));
  EXPECT_EQ(Default(*p, 14), (std::pair<std::string, int32_t>{"psi", CatalogueUnitDecimals(14, u"psi")}));
  EXPECT_EQ(Default(*p, 41).first, "");
  std::vector<uint32_t> codes;
  p->ListCodes(codes);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0u), 0) << "code 0 is stored but never listed";
  EXPECT_NE(ReadFile(ProfileFile()).find("<PhysicalQuantity Val=\"0\" Text=\"\">"), std::string::npos);

  EXPECT_FALSE(Exists(LegacyFile()));
  EXPECT_EQ(ReadFile(LegacyFile() + "_imported"), content);
  // This differs from the imported mph, so a second import would be noticed below.
  p->SetUnit(16, "", "km/h", 0);
  p.reset();
  // A later start finds no legacy file and keeps the user's newer choice.
  auto again = std::make_unique<CUnitProfile>();
  EXPECT_EQ(Default(*again, 16).first, "km/h");
}

TEST_F(LegacyImport, AFileWithoutUnitsIsRenamedAllTheSame) {
  // No section here holds units or decimals, yet the file must still be retired so that later
  // starts skip it.
  WriteLegacyFile({{u"Other", u"1", u"Key", u"v", 0}});
  CUnitProfile p;
  EXPECT_FALSE(Exists(LegacyFile()));
  EXPECT_TRUE(Exists(LegacyFile() + "_imported"));
}

TEST_F(LegacyImport, ARenameThatFailsLeavesTheFileForTheNextStart) {
  WriteLegacyFile({{u"Fus", u"8", u"UDM", u"ft", 0}});
  // The rename target is already taken, which makes the rename fail.
  WriteFile(LegacyFile() + "_imported", "earlier");
  {
    CUnitProfile p;
    // The import itself still succeeds; only the rename is lost, and the earlier target file keeps
    // its content.
    EXPECT_EQ(Default(p, 8).first, "ft");
  }
  EXPECT_TRUE(Exists(LegacyFile()));
  EXPECT_EQ(ReadFile(LegacyFile() + "_imported"), "earlier");
}

}  // namespace
