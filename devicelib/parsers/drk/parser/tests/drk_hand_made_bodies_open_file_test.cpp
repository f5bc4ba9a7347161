// ".drk" bodies of versions 450, 451, 500 and 700 written byte by byte from the format, with the
// values worked out by hand: stale and current math measures of the early layout, the summed
// records of version 700 with its extra records, and the memory image that version 500 carries
// instead of a raw block.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "parsers/drk/parser/tests/support/drk_open_fixture.h"
#include "parsers/drk/parser/tests/support/hand_made_drk.h"

using namespace drk_open_test;
using namespace hand_drk;

namespace {

// Sensor code 1 reads the raw value unsigned over 10, then x 2 + 1; 10 Hz.
const HandMeasure kSpeed = {"Speed", "km/h", 1, 13, 2.0f, 1.0f, {0, 100, 250, 35}};

// A math measure of the version-400 layout: sensor code 71, its formula at 140, its keep flag
// at 656 (only the first math measure's flag counts).
Bytes MathRecord(const std::string& name, const std::string& unit, int16_t rateCode,
                 const std::string& formula, int32_t keep) {
  Bytes r = MeasureRecord({name, unit, 71, rateCode, 1.0f, 0.0f, {}});
  Text(r, 140, formula);
  At<int32_t>(r, 656, keep);
  return r;
}

// One stored measure and two math measures behind it: the header counts all three.
Bytes WithTwoMathMeasures(uint16_t version, int32_t firstKeep) {
  Bytes file = Version400({kSpeed},
                          {MeasureRecord(kSpeed), MathRecord("Double", "x2", 3, "Speed*2", firstKeep),
                           MathRecord("Plus", "u", 13, "Speed+1", 1)},
                          version);
  At<int16_t>(file, 96, 3);
  At<int16_t>(file, 102, 2);
  return file;
}

}  // namespace

// Versions 400 to 451 drop their math measures when the first one is not of the current math
// format (keep flag 0), skipping their records; the laps and the raw block that follow are read
// as ever.
TEST_F(DrkOpenFile, Version450DropsStaleMathMeasures) {
  const std::string path = data_.File("stale.drk");
  Write(path, WithTwoMathMeasures(450, 0));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), {{"Speed", "km/h", 0.1, {1, 21, 51, 8}}});
  EXPECT_EQ(library_->LapsCount(opened), 2);
}

// With the keep flag 1 both math measures stay and their formulas run: a math measure has as
// many samples as the longest recorded measure gives at its rate (4 x 20 / 10 + 0.5, cut to 8),
// and its inputs are resampled onto its period by straight lines between the samples, the last
// one held.
TEST_F(DrkOpenFile, Version451KeepsCurrentMathMeasuresAndEvaluatesThem) {
  const std::string path = data_.File("current.drk");
  Write(path, WithTwoMathMeasures(451, 1));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), {{"Speed", "km/h", 0.1, {1, 21, 51, 8}},
                                    {"Double", "x2", 0.05, {2, 22, 42, 72, 102, 59, 16, 16}},
                                    {"Plus", "u", 0.1, {2, 22, 52, 9}}});
}

namespace {

// Version 700: the groups and records of version 600 with the version in the first group
// header, and one 64-byte extra record (counted at session block offset 22) behind the run.
// Sensor record byte 111 makes the low byte of each raw sample a list of bits (bit 0 is digit
// 1), byte 108 negates.
Bytes Version700(bool extraSumRight) {
  const std::vector<HandMeasure> measures = {
      {"Speed", "km/h", 1, 2, 1.0f, 0.0f, {10, 20, 30}},
      {"Bits", "#", 7, 2, 1.0f, 0.5f, {0x03, 0x81, 0x80, 0x100}},
      {"Brake", "", 0, 0, 1.0f, 0.0f, {5, 7}},
  };
  const Bytes header = Header(700, measures, 2);
  Bytes session(874, 0);
  At<uint16_t>(session, 18, 1);
  At<uint16_t>(session, 22, 1);
  Bytes championship(664, 0);
  At<int32_t>(championship, 596, 41);
  const Bytes text = TextBlock();
  const Bytes device(128, 0);
  Bytes file;
  Summed(file, {&header, &session}, 700);
  Summed(file, {&text, &championship});
  Summed(file, {&device});
  for (size_t i = 0; i < measures.size(); ++i) {
    const Bytes record = MeasureRecord(measures[i]);
    Bytes sensor(356, 0);
    if (i == 1) sensor[111] = 1;
    if (i == 2) sensor[108] = 1;
    Summed(file, {&record, &sensor});
  }
  const Bytes lapExtra(122, 0);
  const Bytes lap1 = LapRecord(300, 1, 0, 1), lap2 = LapRecord(200, 2, 0, 1);
  Summed(file, {&lap1, &lapExtra});
  Summed(file, {&lap2, &lapExtra});
  Bytes run(4096, 0);
  At<uint16_t>(run, 0, 1);
  Summed(file, {&run});
  Bytes extra(64, 0x21);
  Summed(file, {&extra});
  if (!extraSumRight) file[file.size() - 64] ^= 1;
  Append(file, RawBlock(measures));
  return file;
}

}  // namespace

TEST_F(DrkOpenFile, Version700ReadsItsExtraRecordsAndLeavesItsFiles) {
  const std::string path = data_.File("v700.drk");
  const Bytes bytes = Version700(true);
  Write(path, bytes);
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), {{"Speed", "km/h", 0.1, {1, 2, 3}},
                                    {"Bits", "#", 0.1, {12.5, 18.5, 8.5, 0.5}},
                                    {"Brake", "rpm", 1.0, {-5, -7}}});
  EXPECT_EQ(library_->LapsCount(opened), 2);
  EXPECT_EQ(SessionText(opened, "session_type"), "Dyno");
  EXPECT_EQ(library_->CloseFile(opened), opened);

  // The copy beside the file is the file as it was, byte for byte.
  EXPECT_EQ(ReadAll(data_.File("v700.bak")), bytes);
  // A file with runs writes the default prediction profile: 213 lines, CR LF each.
  const Bytes profile = ReadAll(HostRoot() + "user/et_prediction/Default.etp");
  const std::string text(profile.begin(), profile.end());
  std::vector<std::string> lines;
  for (size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  ASSERT_EQ(lines.size(), 213u);
  EXPECT_EQ(text.size(), text.rfind("\r\n") + 2) << "nothing after the last line";
  const std::pair<size_t, const char*> quoted[] = {
      {0, "0\t58.750\t23.604\t0.000"},      {1, "1\t60.536\t24.025\t0.017"},
      {2, "2\t62.293\t24.272\t0.027"},      {50, "50\t164.885\t33.841\t0.407"},
      {100, "100\t299.925\t40.245\t0.661"}, {150, "150\t453.217\t44.786\t0.842"},
      {200, "200\t620.283\t48.106\t0.974"}, {210, "210\t654.976\t48.575\t0.992"},
      {211, "211\t658.475\t48.669\t0.996"}, {212, "212\t661.963\t48.768\t1.000"}};
  for (const auto& [index, line] : quoted) EXPECT_EQ(lines[index], line) << index;
  // The switches file is not among what such an open writes: no sample of it goes through the
  // sample-by-sample store that reads the switches.
  EXPECT_FALSE(std::filesystem::exists(HostRoot() + "options-converter.txt"));
}

TEST_F(DrkOpenFile, Version700WithAWrongExtraRecordSumIsAChecksumError) {
  const std::string path = data_.File("v700sum.drk");
  Write(path, Version700(false));
  EXPECT_EQ(library_->OpenFile(path), 0);
  EXPECT_EQ(library_->LastOpenError(), "Checksum error while reading the drk file. Impossible to open it.");
}

namespace {

constexpr size_t kPage = 65536;

// The memory image a version-500 file carries as its tail: the configuration page (slot codes
// at 0, the version word at 192, the sequence of sample slots at 200, the codes of the extra
// slots from 32 on at 7696, the device code at 0x8004: 0 picks the common layout), then the
// stream of two-byte pairs from 0x10000 (from 0x6000 in the old layout of images before
// version 1.3), erased memory (0xFF) behind it. `pairs` are the stream's 16-bit values in order.
Bytes AnalysisImage(const std::vector<uint8_t>& slotCodes, const std::vector<uint8_t>& sequence,
                    const std::vector<uint16_t>& pairs, bool oldLayout = false,
                    const std::vector<uint8_t>& extraCodes = {}) {
  Bytes image(2 * kPage, 0);
  for (size_t t = 0; t < slotCodes.size(); ++t) image[t] = slotCodes[t];
  // Version bytes 1, 2, 3 of the word: 1.3.0, or 1.2.255 for the old layout.
  At<uint32_t>(image, 192, oldLayout ? 0xFF020100 : 0x00030100);
  std::fill(image.begin() + 200, image.begin() + 5200, uint8_t{255});
  for (size_t k = 0; k < sequence.size(); ++k) image[200 + k] = sequence[k];
  for (size_t k = 0; k < extraCodes.size(); ++k) image[7696 + k] = extraCodes[k];
  const size_t stream = oldLayout ? 0x6000 : kPage;
  std::fill(image.begin() + static_cast<std::ptrdiff_t>(stream), image.end(), uint8_t{0xFF});
  for (size_t k = 0; k < pairs.size(); ++k) At<uint16_t>(image, stream + 2 * k, pairs[k]);
  return image;
}

// Version 500: header, session block (its word 0 the offset of the image), text and
// championship blocks, pairs of measure and sensor records, pairs of lap record and lap extra,
// then the image. The measures' samples come from the stream, slot by slot.
Bytes Version500(const std::vector<HandMeasure>& measures, const Bytes& image, uint8_t family = 0) {
  Bytes file = Header(500, measures, 1);
  file[120] = family;
  Bytes session(874, 0);
  const size_t tail = 150 + 874 + 360 + 664 + measures.size() * (668 + 356) + 134 + 122;
  At<uint32_t>(session, 0, static_cast<uint32_t>(tail));
  Append(file, session);
  Append(file, TextBlock());
  Bytes championship(664, 0);
  At<int32_t>(championship, 596, 28);
  Append(file, championship);
  for (const HandMeasure& m : measures) {
    Append(file, MeasureRecord(m));
    Append(file, Bytes(356, 0));
  }
  Append(file, LapRecord(3000, 1, 0, 1));
  Append(file, Bytes(122, 0));
  Append(file, image);
  At<uint32_t>(file, 84, static_cast<uint32_t>(file.size()));
  return file;
}

}  // namespace

// Two slots take turns by the sequence (entries 0 and 1, or 0 and the extra slot 32 on a
// logger of family 7; 255 is no sample slot); the first 0xFFFF pair of a run longer than 255
// ends the stream. Sensor code 0 reads the sample unsigned, code 77 signed; no pair of the
// stream is an item marker (second byte 0x90 or 0xD0 to 0xD2).
TEST_F(DrkOpenFile, Version500TakesItsSamplesFromTheStreamSlotBySlot) {
  const std::vector<uint16_t> pairs = {1000, 5, 2000, 0xFFFD, 0x1234, 300};
  const std::vector<HandMeasure> measures = {
      {"Engine", "", 0, 0, 1.0f, 0.0f, {0, 0, 0}},
      {"Wheel", "x", 77, 0, 0.5f, -3.0f, {0, 0, 0}},
  };
  struct Case {
    const char* name;
    Bytes image;
    uint8_t family;
  };
  const Case cases[] = {
      {"current", AnalysisImage({1, 2}, {0, 1}, pairs), 0},
      {"old", AnalysisImage({1, 2}, {0, 1}, pairs, true), 0},
      {"extra", AnalysisImage({1}, {0, 32}, pairs, false, {5}), 7},
  };
  for (const Case& c : cases) {
    const std::string path = data_.File(std::string("v500") + c.name + ".drk");
    Write(path, Version500(measures, c.image, c.family));
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << c.name << ": " << library_->LastOpenError();
    SCOPED_TRACE(c.name);
    ExpectChannels(Channels(opened),
                   {{"Engine", "rpm", 1.0, {1000, 2000, 4660}}, {"Wheel", "rpm", 1.0, {-0.5, -4.5, 147}}});
    EXPECT_EQ(library_->LapsCount(opened), 1);
    EXPECT_EQ(SessionText(opened, "session_type"), "Qualifying");
    EXPECT_EQ(library_->CloseFile(opened), opened);
    EXPECT_TRUE(TempFolderEmpty()) << "the work files of the conversion are gone";
  }
}

// A run of exactly 255 0xFFFF pairs does not end the stream: its pairs become samples of 0,
// shared out by the sequence like any other.
TEST_F(DrkOpenFile, Version500ZeroesARunOf255ErasedPairsAndReadsOn) {
  std::vector<uint16_t> pairs = {1000, 5};
  pairs.insert(pairs.end(), 255, 0xFFFF);
  pairs.push_back(7);
  pairs.push_back(2000);
  // Pair k goes to slot k mod 2: 259 pairs give slot 0 130 samples (1000, 128 zeros, 2000) and
  // slot 1 129 (5, 127 zeros, 7).
  const std::vector<int16_t> engine(130, 0), wheel(129, 0);
  const std::vector<HandMeasure> measures = {
      {"Engine", "", 0, 0, 1.0f, 0.0f, engine},
      {"Wheel", "", 0, 0, 1.0f, 0.0f, wheel},
  };
  const std::string path = data_.File("v500run.drk");
  Write(path, Version500(measures, AnalysisImage({1, 2}, {0, 1}, pairs)));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  std::vector<double> engineValues(130, 0), wheelValues(129, 0);
  engineValues[0] = 1000;
  engineValues[129] = 2000;
  wheelValues[0] = 5;
  wheelValues[128] = 7;
  ExpectChannels(Channels(opened),
                 {{"Engine", "rpm", 1.0, engineValues}, {"Wheel", "rpm", 1.0, wheelValues}});
}

namespace {

uint16_t Pair(uint8_t first, uint8_t second) {
  return static_cast<uint16_t>(second << 8 | first);
}

// The byte sum of the pairs so far, as the item ends check it.
uint8_t RunningSum(const std::vector<uint16_t>& pairs) {
  uint8_t sum = 0;
  for (uint16_t p : pairs) sum = static_cast<uint8_t>(sum + (p & 0xFF) + (p >> 8));
  return sum;
}

// Samples with items between them: a marker (second byte 0x90, a kind), an event (0xD1) with
// its three pairs, an item end (0xD0) whose first byte is the running sum, the end of the
// item (0x90 with 0). None of their pairs is a sample.
std::vector<uint16_t> StreamWithItems(bool sumRight) {
  std::vector<uint16_t> pairs = {1000, 5, Pair(3, 0x90), 2000};
  pairs.push_back(Pair(0, 0xD1));
  pairs.insert(pairs.end(), {0x0101, 0x0202, 0x0303});
  pairs.push_back(0xFFFD);
  pairs.push_back(Pair(static_cast<uint8_t>(RunningSum(pairs) + (sumRight ? 0 : 1)), 0xD0));
  pairs.insert(pairs.end(), {0x1234, 300, Pair(0, 0x90)});
  return pairs;
}

}  // namespace

TEST_F(DrkOpenFile, Version500ItemsBetweenTheSamplesAreNoSamples) {
  const std::vector<HandMeasure> measures = {
      {"Engine", "", 0, 0, 1.0f, 0.0f, {0, 0, 0}},
      {"Wheel", "x", 77, 0, 0.5f, -3.0f, {0, 0, 0}},
  };
  for (const bool sumRight : {true, false}) {
    const std::string path = data_.File(sumRight ? "items.drk" : "itemsum.drk");
    Write(path, Version500(measures, AnalysisImage({1, 2}, {0, 1}, StreamWithItems(sumRight))));
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << library_->LastOpenError();
    if (sumRight) {
      ExpectChannels(Channels(opened),
                     {{"Engine", "rpm", 1.0, {1000, 2000, 4660}}, {"Wheel", "rpm", 1.0, {-0.5, -4.5, 147}}});
    } else {
      // A sum that does not match keeps the item's samples in place, as zeros.
      ExpectChannels(Channels(opened),
                     {{"Engine", "rpm", 1.0, {0, 0, 4660}}, {"Wheel", "rpm", 1.0, {-3, -3, 147}}});
    }
    library_->CloseFile(opened);
  }
}

// Version 550: measures and laps as in version 500; with base = ((laps + 4 x measures) x 256 +
// 2047) rounded down to 65536, the samples of measure 0 lie at base + 65536 and those of
// measure 1 at base + 131072, a tail from base + 196608 on. No other measure has samples.
TEST_F(DrkOpenFile, Version550TakesTwoMeasuresFromTheirPages) {
  const std::vector<HandMeasure> measures = {
      {"Engine", "", 0, 13, 1.0f, 0.0f, {1000, 1500, 2000}},
      {"Wheel", "", 0, 13, 2.0f, 1.0f, {7, 8}},
      {"Idle", "", 0, 13, 1.0f, 0.0f, {33, 44}},
  };
  Bytes file = Header(550, measures, 1);
  Append(file, Bytes(874, 0));
  Append(file, TextBlock());
  Append(file, Bytes(664, 0));
  for (const HandMeasure& m : measures) {
    Append(file, MeasureRecord(m));
    Append(file, Bytes(356, 0));
  }
  Append(file, LapRecord(300, 1, 0, 1));
  Append(file, Bytes(122, 0));
  const size_t base = ((1 + 4 * 3) * 256 + 2047) / kPage * kPage;
  ASSERT_EQ(base, 0u);
  file.resize(base + 3 * kPage, 0);
  file.resize(base + 3 * kPage + 16, 0x5A);  // the tail: anything
  for (size_t m = 0; m < 2; ++m) {
    Bytes raw = RawBlock({measures[m]});
    std::copy(raw.begin(), raw.end(), file.begin() + static_cast<std::ptrdiff_t>(base + (m + 1) * kPage));
  }
  At<uint32_t>(file, 84, static_cast<uint32_t>(file.size()));
  const std::string path = data_.File("v550.drk");
  Write(path, file);
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), {{"Engine", "rpm", 0.1, {1000, 1500, 2000}},
                                    {"Wheel", "rpm", 0.1, {15, 17}},
                                    {"Idle", "rpm", 0.1, {0, 0}}});
}
