/*
 * Builds one table of channel descriptions on first use, then serves name lookups and the set-up
 * of channel lists from it. The name functions supply both the keys stored in the table and the
 * keys DeclareGpsChannels looks up, so a channel's index ties together its name, row and declared
 * range. Callers get references and pointers into the static table, not copies.
 */
#include "gps/gps_channel_table.h"

#include <map>

#include "foundation/text/encoding.h"

namespace {

struct GpsChannelTableData {
  std::vector<GpsChannelInfo> rows;
  // Points into rows, so rows must not grow or be reordered once this is filled.
  std::map<std::u16string, const GpsChannelInfo*> byName;
};

GpsChannelInfo Row(std::u16string name, uint32_t code, std::u16string units, uint32_t flags, int32_t dataType,
                   int32_t subType, uint64_t size, uint64_t offset) {
  GpsChannelInfo row;
  row.name = std::move(name);
  row.code = code;
  row.units = std::move(units);
  row.flags = flags;
  row.dataType = dataType;
  row.subType = subType;
  row.size = size;
  row.offset = offset;
  return row;
}

const GpsChannelTableData& Table() {
  static const GpsChannelTableData table = [] {
    GpsChannelTableData made;
    auto f = [](uint32_t i) { return Utf8ToWStr(GpsFloatChannelName(i)); };
    auto d = [](uint32_t i) { return Utf8ToWStr(GpsDoubleChannelName(i)); };
    // Each offset and size matches a field of GpsDerivedSample, for example 36 and 4 for speed, so
    // a layout change there must be carried over here. Rows follow the channel index, not the
    // offset.
    made.rows = {
        Row(u"GPS Masterclock", 693522, u"", 0, 6, 8, 8, 0),
        Row(u"GPS Monotonic Time", 693266, u"", 0, 6, 8, 8, 8),
        Row(f(0), 688144, u"m/s", 0, 6, 0, 4, 36),
        Row(f(1), 693259, u"#", 512, 5, 2, 1, 84),
        Row(f(2), 692611, u"g", 0, 6, 0, 4, 48),
        Row(f(3), 692483, u"g", 0, 6, 0, 4, 52),
        Row(f(4), 693380, u"deg", 0, 6, 0, 4, 60),
        Row(f(5), 689796, u"deg", 0, 6, 0, 4, 40),
        Row(f(6), 688133, u"deg/s", 0, 6, 0, 4, 56),
        Row(f(7), 688391, u"m", 0, 6, 0, 4, 32),
        Row(f(8), 694668, u"cm", 0, 6, 0, 4, 68),
        Row(f(9), 694676, u"cm", 0, 6, 0, 4, 76),
        Row(f(10), 688136, u"m", 0, 6, 0, 4, 64),
        Row(d(0), 690695, u"deg", 0, 6, 1, 8, 16),
        Row(d(1), 690823, u"deg", 0, 6, 1, 8, 24),
    };
    for (const auto& row : made.rows) made.byName[row.name] = &row;
    // The vector is moved or built in place, so its elements keep their addresses; a copy would
    // leave the index pointing at destroyed rows.
    return made;
  }();
  return table;
}

struct Declaration {
  float low;
  float high;
};
// Ordered by channel index. Entries 8 and 9 also change data: ComputeChannels clamps the
// accuracies to them, so 25 in entry 8 is stored as 20.
constexpr Declaration kFloatRanges[kGpsDeclaredFloatChannels] = {
    {0, 320},  {0, 16},  {-2.5f, 2.5f}, {-2.5f, 2.5f}, {-20, 20},       {-180, 180},
    {-90, 90}, {0, 500}, {0, 20},       {0, 10},       {-10000, 10000},
};
constexpr double kDoubleRanges[kGpsDoubleChannelCount][2] = {{-90, 90}, {-180, 180}};

}  // namespace

void GpsChannelTable() {
  Table();
}

const std::vector<GpsChannelInfo>& GetGpsChannelTable() {
  return Table().rows;
}

const GpsChannelInfo* FindGpsChannelInfo(const std::u16string& name) {
  const auto& index = Table().byName;
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

std::string GpsFloatChannelName(uint32_t index) {
  static const char* const kNames[kGpsDeclaredFloatChannels] = {
      "GPS Speed", "GPS Nsat",     "GPS LatAcc",      "GPS LonAcc",      "GPS Slope", "GPS Heading",
      "GPS Gyro",  "GPS Altitude", "GPS PosAccuracy", "GPS SpdAccuracy", "GPS Radius"};
  return index < kGpsDeclaredFloatChannels ? kNames[index] : "";
}

std::string GpsDoubleChannelName(uint32_t index) {
  static const char* const kNames[kGpsDoubleChannelCount] = {"GPS Latitude", "GPS Longitude"};
  return index < kGpsDoubleChannelCount ? kNames[index] : "";
}

void DeclareGpsChannels(const CGPSSamples*, std::vector<GpsFloatChannel>& floats,
                        std::vector<GpsDoubleChannel>& doubles) {
  if (floats.empty()) floats.resize(kGpsFloatChannelCount);
  if (floats.size() != kGpsFloatChannelCount) return;
  if (doubles.empty()) doubles.resize(kGpsDoubleChannelCount);
  // By now floats may have grown to 13 entries, which then stay without rows and ranges.
  if (doubles.size() != kGpsDoubleChannelCount) return;
  // Float entries 11 and 12 get no row or range here.
  for (uint32_t i = 0; i < kGpsDeclaredFloatChannels; ++i) {
    floats[i].info = FindGpsChannelInfo(Utf8ToWStr(GpsFloatChannelName(i)));
    floats[i].rangeLow = kFloatRanges[i].low;
    floats[i].rangeHigh = kFloatRanges[i].high;
  }
  for (uint32_t i = 0; i < kGpsDoubleChannelCount; ++i) {
    doubles[i].info = FindGpsChannelInfo(Utf8ToWStr(GpsDoubleChannelName(i)));
    doubles[i].rangeLow = kDoubleRanges[i][0];
    doubles[i].rangeHigh = kDoubleRanges[i][1];
  }
}
