// A logger channel comes out of the library in the user's unit from "units.xml": the profile is
// written here by hand, the tagged file byte by byte, and the expected texts and values are
// worked out from the unit tables by hand. The library is the variant with the test hooks, so
// that its folder tree lies in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/tagged/tests/support/hand_encoded_file.h"
#include "testing/devicelib/device_library.h"

namespace {

using namespace hand_encoded;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The "Unit" of the "Default" channel of one quantity and object in a saved profile, or "?".
std::string SavedDefaultUnit(const std::string& xml, int quantity, int object) {
  const size_t q = xml.find("<PhysicalQuantity Val=\"" + std::to_string(quantity) + "\"");
  if (q == std::string::npos) return "?";
  const size_t end = xml.find("</PhysicalQuantity>", q);
  const size_t o = xml.find("<MeasuredObject Val=\"" + std::to_string(object) + "\"", q);
  if (o == std::string::npos || o > end) return "?";
  const size_t c = xml.find("<Channel Name=\"Default\" Unit=\"", o);
  if (c == std::string::npos || c > xml.find("</MeasuredObject>", o)) return "?";
  const size_t from = c + std::string("<Channel Name=\"Default\" Unit=\"").size();
  return xml.substr(from, xml.find('"', from) - from);
}

class TaggedUserUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", work_.Path().c_str(), 1);
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_HOOKED_PATH);
    void* handle = dlopen(DEVICELIB_HOOKED_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    void* hook = dlsym(handle, "devicelib_internal_set_host_executable_path");
    dlclose(handle);
    ASSERT_NE(hook, nullptr);
    reinterpret_cast<void (*)(const char*)>(hook)(host_.File("host").c_str());
  }
  void TearDown() override {
    library_.reset();
    unsetenv("TMPDIR");
  }

  std::string Profile() const { return host_.File("user/profiles/units.xml"); }

  // One float sample per channel at 1 s; the channels as the C interface hands them out.
  std::vector<ChannelSeen> Open(const std::vector<Channel>& channels, const std::vector<float>& raw) {
    Bytes file = Tag("SRC", Bytes(64, 0));
    Bytes configuration;
    for (const Channel& c : channels) PutBytes(configuration, Tag("CHS", Descriptor(c)));
    PutBytes(file, Tag("CNF", configuration));
    for (size_t i = 0; i < channels.size(); ++i)
      PutBytes(file, Packet('S', 1000, channels[i].id, F32(raw[i])));
    PutBytes(file, Tag("RCR", {'A', 'n', 'n'}));
    const std::string path = data_.File("units.xrk");
    WriteBytes(path, file);
    return OpenThrough(*library_, path);
  }

  ScopedTempFolder work_;
  ScopedTempFolder data_;
  ScopedTempFolder host_;
  std::unique_ptr<DeviceLibrary> library_;
};

struct Expected {
  const char* name;
  const char* units;
  double value;
};

void ExpectChannels(const std::vector<ChannelSeen>& seen, const std::vector<Expected>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].name, expected[i].name);
    EXPECT_EQ(seen[i].units, expected[i].units) << expected[i].name;
    ASSERT_EQ(seen[i].samples.size(), 1u) << expected[i].name;
    EXPECT_FLOAT_EQ(static_cast<float>(seen[i].samples[0].value), static_cast<float>(expected[i].value))
        << expected[i].name;
  }
}

// Function codes: quantity + object x 128 + position x 32768.
const std::vector<Channel> kChannels = {
    {1, 16, 6, 4, "Speed"},                 // speed
    {2, 16 + 21 * 32768, 6, 4, "GPS Spd"},  // speed, position 21
    {3, 17 + 33 * 128, 6, 4, "Water"},      // temperature of the water
    {4, 17 + 23 * 128, 6, 4, "Oil T"},      // temperature of the oil
    {5, 14 + 4 * 128, 6, 4, "Brake"},       // brake fluid pressure
    {6, 22 + 11 * 128, 6, 4, "Fuel"},       // fuel level
    {7, 8 + 44 * 128, 6, 4, "Odo"},         // total odometer, samples in metres
    {8, 15, 6, 4, "RPM"},                   // engine speed
};
const std::vector<float> kRaw = {100, 100, 100, 100, 2, 10, 12345, 5000};

}  // namespace

TEST_F(TaggedUserUnits, AFreshProfileGivesTheDefaultUnitsAndIsWrittenOnFirstUse) {
  ASSERT_FALSE(std::filesystem::exists(Profile()));
  // The odometer's group starts with "km" x 0.001: the quantity default "m" is not one of its units.
  ExpectChannels(Open(kChannels, kRaw), {{"Speed", "km/h", 100},
                                         {"GPS Spd", "km/h", 100},
                                         {"Water", "C", 100},
                                         {"Oil T", "C", 100},
                                         {"Brake", "bar", 2},
                                         {"Fuel", "l", 10},
                                         {"Odo", "km", 12345 * 0.001f},
                                         {"RPM", "rpm", 5000}});
  library_->Release();
  const std::string saved = ReadText(Profile());
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
  EXPECT_EQ(SavedDefaultUnit(saved, 16, 0), "km/h");
  EXPECT_EQ(SavedDefaultUnit(saved, 14, 4), "bar");
  EXPECT_EQ(SavedDefaultUnit(saved, 7, 2), "m");
  EXPECT_EQ(SavedDefaultUnit(saved, 8, 44), "?") << "the total odometer has no entry of its own";
}

TEST_F(TaggedUserUnits, AHandWrittenProfileSetsUnitsAndValues) {
  // "Text" attributes are for people and never read; position bits are not part of an entry;
  // a channel named entry is not what a parser asks for; an unknown element stays.
  WriteText(
      Profile(),
      "<?xml version=\"1.0\"?>\n"
      "<UserUnitsOfMeasure>\n"
      "<Note>kept</Note>\n"
      "<PhysicalQuantity Val=\"16\" Text=\"Temperature\"><MeasuredObject Val=\"0\" Text=\"Oil\">"
      "<Channel Name=\"Default\" Unit=\"mph\" Decimals=\"1\"/></MeasuredObject></PhysicalQuantity>\n"
      "<PhysicalQuantity Val=\"17\" Text=\"\">"
      "<MeasuredObject Val=\"0\"><Channel Name=\"Default\" Unit=\"C\" Decimals=\"1\"/></MeasuredObject>"
      "<MeasuredObject Val=\"33\"><Channel Name=\"Default\" Unit=\"F\" Decimals=\"1\"/></MeasuredObject>"
      "<MeasuredObject Val=\"23\"><Channel Name=\"Oil T\" Unit=\"F\" Decimals=\"1\"/></MeasuredObject>"
      "</PhysicalQuantity>\n"
      "<PhysicalQuantity Val=\"14\"><MeasuredObject Val=\"4\">"
      "<Channel Name=\"Default\" Unit=\"psi\" Decimals=\"0\"/></MeasuredObject></PhysicalQuantity>\n"
      "<PhysicalQuantity Val=\"22\"><MeasuredObject Val=\"11\">"
      "<Channel Name=\"Default\" Unit=\"USgal\" Decimals=\"2\"/></MeasuredObject></PhysicalQuantity>\n"
      "<PhysicalQuantity Val=\"8\"><MeasuredObject Val=\"44\">"
      "<Channel Name=\"Default\" Unit=\"mi\" Decimals=\"1\"/></MeasuredObject></PhysicalQuantity>\n"
      "<PhysicalQuantity Val=\"15\"><MeasuredObject Val=\"0\">"
      "<Channel Name=\"Default\" Unit=\"krpm\" Decimals=\"0\"/></MeasuredObject></PhysicalQuantity>\n"
      "</UserUnitsOfMeasure>\n");
  // mph x 0.621371; F x 1.8 + 32; psi x 14.5038; "USgal" is another symbol of "gal" x 0.264172;
  // mi x 0.000621371; "krpm" is no unit of engine speed, whose only unit is "rpm".
  ExpectChannels(Open(kChannels, kRaw), {{"Speed", "mph", 100 * 0.621371f},
                                         {"GPS Spd", "mph", 100 * 0.621371f},
                                         {"Water", "F", 100 * 1.8f + 32},
                                         {"Oil T", "C", 100},
                                         {"Brake", "psi", 2 * 14.5038f},
                                         {"Fuel", "gal", 10 * 0.264172f},
                                         {"Odo", "mi", 12345 * 0.000621371f},
                                         {"RPM", "rpm", 5000}});
  library_->Release();
  const std::string saved = ReadText(Profile());
  EXPECT_NE(saved.find("<Note>kept</Note>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<PhysicalQuantity Val=\"16\" Text=\"Temperature\">"), std::string::npos);
  EXPECT_NE(saved.find("<Channel Name=\"Oil T\" Unit=\"F\" Decimals=\"1\"/>"), std::string::npos);
  EXPECT_EQ(SavedDefaultUnit(saved, 8, 44), "mi");
  // Missing defaults were added on first use; the speed system the user chose took the other
  // speed quantity along, and that reached the file when the library was released.
  EXPECT_EQ(SavedDefaultUnit(saved, 8, 0), "m");
  EXPECT_EQ(SavedDefaultUnit(saved, 20, 0), "mph");
}

TEST_F(TaggedUserUnits, AProfileThatDoesNotParseIsMovedAsideAndReplaced) {
  const std::string broken = "<UserUnitsOfMeasure><PhysicalQuantity Val=\"16\">";
  WriteText(Profile(), broken);
  const std::vector<ChannelSeen> seen = Open({kChannels[0]}, {kRaw[0]});
  ExpectChannels(seen, {{"Speed", "km/h", 100}});
  EXPECT_EQ(ReadText(Profile() + "_err"), broken);
  library_->Release();
  EXPECT_EQ(SavedDefaultUnit(ReadText(Profile()), 16, 0), "km/h");
}

TEST_F(TaggedUserUnits, AnOldSettingsFileIsTakenOverOnceOnFirstUse) {
  // The old store: one "Fus" section per code with its unit, "Fnd" sections named by the code,
  // a separator and a word, with the decimals.
  const std::string legacy = host_.File("user/ini/func_settings.ini");
  const std::string old =
      "<?xml version=\"1.0\"?>\n"
      "<FILE_INI>\n"
      "<e c=\"Fus\" i=\"16\"><p n=\"UDM\">mph</p></e>\n"
      "<e c=\"Fus\" i=\"526\"><p n=\"UDM\">bar</p></e>\n"
      "<e c=\"Fus\" i=\"0526\"><p n=\"UDM\">psi</p></e>\n"
      "<e c=\"Fnd\" i=\"526 Brake\"><p n=\"NDEC\">0</p></e>\n"
      "<e c=\"Fus\" i=\"4241\"><p n=\"UDM\">F</p></e>\n"
      "</FILE_INI>\n";
  WriteText(legacy, old);
  // "0526" reads as code 526 too: the later section's unit wins, with the decimals of "Fnd".
  ExpectChannels(
      Open({kChannels[0], kChannels[2], kChannels[4]}, {kRaw[0], kRaw[2], kRaw[4]}),
      {{"Speed", "mph", 100 * 0.621371f}, {"Water", "F", 100 * 1.8f + 32}, {"Brake", "psi", 2 * 14.5038f}});
  EXPECT_FALSE(std::filesystem::exists(legacy));
  EXPECT_EQ(ReadText(legacy + "_imported"), old);
  library_->Release();

  // Once taken over, the units are the profile's own.
  SetUp();
  ExpectChannels(Open({kChannels[0]}, {kRaw[0]}), {{"Speed", "mph", 100 * 0.621371f}});
  const std::string saved = ReadText(Profile());
  EXPECT_EQ(SavedDefaultUnit(saved, 16, 0), "mph");
  EXPECT_EQ(SavedDefaultUnit(saved, 17, 33), "F");
}

TEST_F(TaggedUserUnits, AnImperialDistanceTakesShortLengthsAndAltitudeAlong) {
  WriteText(
      Profile(),
      "<?xml version=\"1.0\"?>\n<UserUnitsOfMeasure><PhysicalQuantity Val=\"8\"><MeasuredObject Val=\"0\">"
      "<Channel Name=\"Default\" Unit=\"ft\" Decimals=\"1\"/></MeasuredObject></PhysicalQuantity>"
      "</UserUnitsOfMeasure>\n");
  // Shock position and ride height in "in" x 0.0393701 (samples in mm), the altitude in
  // "ft" x 3.28084 (samples in m); the speed keeps its own, metric, system.
  const std::vector<Channel> channels = {{1, 16, 6, 4, "Speed"},
                                         {2, 12 + 83 * 128, 6, 4, "Shock"},
                                         {3, 12 + 84 * 128, 6, 4, "Ride"},
                                         {4, 7 + 2 * 128, 6, 4, "Alt"}};
  ExpectChannels(Open(channels, {100, 25.4f, 50.8f, 100}), {{"Speed", "km/h", 100},
                                                            {"Shock", "in", 25.4f * 0.0393701f},
                                                            {"Ride", "in", 50.8f * 0.0393701f},
                                                            {"Alt", "ft", 100 * 3.28084f}});
  library_->Release();
  const std::string saved = ReadText(Profile());
  EXPECT_EQ(SavedDefaultUnit(saved, 12, 83), "in");
  EXPECT_EQ(SavedDefaultUnit(saved, 12, 84), "in");
  EXPECT_EQ(SavedDefaultUnit(saved, 12, 0), "in");
  EXPECT_EQ(SavedDefaultUnit(saved, 7, 2), "ft");
  EXPECT_EQ(SavedDefaultUnit(saved, 16, 0), "km/h");
}
