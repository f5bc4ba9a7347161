// Writes the fuzz targets' seeds: tagged files made by the test builder, one per file, into the
// folder named on the command line.
#include <filesystem>
#include <string>
#include <vector>

#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

// Builds four independent files, each with its own builder, its source tag first and 21 zero bytes
// last. All values are constants, so a new run produces the same input again. A wrong argument
// count returns 2 before anything is written.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = std::string(argv[1]) + "/";
  // Creates missing parent folders too, and an existing folder is no error, so the seeds can be
  // written again in place.
  std::filesystem::create_directories(folder);

  TaggedFileBuilder texts;
  texts.Src(430, 7)
      .DateTime("03/07/2021", "14:05:09")
      .Text("RCR", "Ann")
      .Text("VEH", "Kart")
      .Text("TRK ", "Lonato")
      .Text("PDRL", "a,b,c,d,e")
      .Add("ENF", 1, Tag("MAN", 1, TextBytes("maker")))
      .Add("CNF", 1, Tag("CHS", 1, Bytes(112, 0)))
      .Raw(Bytes(21, 0));
  texts.WriteTo(folder + "texts");

  // Covers the three lap record forms in one file. The last figure climbs from 70000 to 189000
  // through the V3 and V2 records.
  TaggedFileBuilder laps;
  laps.Src(430, 7)
      .LapV3({1, 0, 1, 60000, 0, 0, 0, 70000})
      .LapV3({1, 1, 1, 0, 20000, 0, 0, 90000})
      .LapV3({1, 0, 2, 60000, 50000, 0, 3, 130000})
      .LapV2({1, 0, 3, 59000, 0, 0, 6, 189000})
      .LapOld({2, 0, 1, 1000, 0, 0, 16, 0})
      .Raw({'(', 'S', 0, 0, 0, 0, 1, 0, ')'})
      .Raw(Bytes(21, 0));
  laps.WriteTo(folder + "laps");

  TaggedFileBuilder gps;
  gps.Src(430, 7);
  // Gives 26 fixes, 100 apart. Logger time and time of week advance together, so their difference
  // stays at 200000.
  for (uint32_t t = 500; t <= 3000; t += 100) {
    gps.Gps(FixBuilder().Logger(t).Tow(200000 + t).Week(2300).At(45.0 + t * 1e-7, 9.0, 200));
  }
  // Two more fixes continue the same spacing but leave the plain form: one goes under another tag
  // name, the other passes an extra argument.
  gps.Gps(FixBuilder().Logger(3100), "BPS").Gps(FixBuilder().Logger(3200), "GPS", 100);
  gps.LapV3({1, 0, 1, 1000, 0, 0, 3, 1500}).Raw(Bytes(21, 0));
  gps.WriteTo(folder + "gps");

  // Every packet kind, fragments of each, and a second configuration.
  Channel a;
  a.id = 1;
  a.name = "A";
  a.periodUs = 10000;
  // Copied after the period is set, so b shares it; only the fields assigned below differ.
  Channel b = a;
  b.id = 2;
  b.name = "B";
  b.fmt = 1;
  b.sampleSize = 2;
  Channel lap;
  lap.id = 10;
  lap.name = "Lap";
  lap.fpCode = 26 | (1u << 7) | (3u << 15);
  lap.sampleSize = 20;
  Channel fix;
  fix.id = 11;
  fix.name = "Fix";
  fix.fpCode = 26 | (3u << 7);
  fix.sampleSize = 56;
  const Bytes four = Samples(std::vector<float>{1.5f});
  Bytes groupSamples = Samples(std::vector<float>{4});
  // The group sample is a float followed by a 16-bit value, in the order in which the group lists
  // channels 1 and 2; changing one means changing the other.
  Put<uint16_t>(groupSamples, 12);
  TaggedFileBuilder packets;
  packets.Src(430, 7).Configuration(
      ConfigurationBuilder().Add(a).Add(b).Add(lap).Add(fix).Group(3, {1, 2}).Array(4, 103, {1, 5, 1}));
  // In the fragment pairs, the flag is true only on the closing piece, and the single fragment
  // near the end carries it at once.
  packets.Raw(SamplePacket(1000, 1, four))
      .Raw(MultiSamplePacket(1010, 1, 3, Samples(std::vector<float>{1, 2, 3})))
      .Raw(MemberPacket('G', 1100, 3, groupSamples))
      .Raw(MemberPacket('A', 1200, 4, Samples(std::vector<float>{5, 6})))
      .Raw(FragmentPacket(0, 1, 0, false, Samples(std::vector<uint32_t>{1300})))
      .Raw(FragmentPacket(0, 1, 1, true, four, false))
      .Raw(FragmentPacket(1, 1, 0, false, Samples(std::vector<uint32_t>{1400})))
      .Raw(FragmentPacket(1, 1, 1, true, Samples(std::vector<float>{7, 8})))
      .Raw(FragmentPacket(2, 9, 0, false, Bytes{0xF4, 0x05, 0, 0, 3, 0}))
      .Raw(FragmentPacket(2, 9, 1, true, Bytes{0, 0, 0x80, 0x3F, 1, 0}))
      .Raw(FragmentPacket(3, 4, 0, true, Bytes{0x40, 0x06, 0, 0, 0, 0, 0x80, 0x3F}))
      .Raw(SamplePacket(1700, 10, LapRecordV3({1, 0, 1, 600, 0, 0, 3, 1700})));
  const GpsFixRecord one = FixBuilder().Logger(1800).Tow(201800).Week(2300).At(45.0, 9.0, 200);
  // The second configuration lists the same two channels in reverse order, and the sample after it
  // is 16 bits wide to match channel 2.
  packets.Raw(SamplePacket(1800, 11, Bytes(one.bytes, one.bytes + sizeof one.bytes)))
      .Configuration(ConfigurationBuilder().Add(b).Add(a))
      .Raw(SamplePacket(1900, 2, Samples(std::vector<uint16_t>{9})))
      .Raw(Bytes(21, 0));
  packets.WriteTo(folder + "packets");
  return 0;
}
