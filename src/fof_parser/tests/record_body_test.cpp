/*
 * Checks that a stored JSON record is served with its numbers respelt as JavaScript would write
 * them, and that the size it reports equals the bytes actually read. Each body is read through a
 * reader in pieces of a chosen length, so one text can be compared at several piece sizes. The
 * last test covers the shared holder, which gives out a handle per body and keeps only the newest.
 */
#include "fof_parser/record_body.h"

#include <gtest/gtest.h>

#include <string>

namespace pacewise::fof {
namespace {

std::string respelt(std::string_view number) {
  char out[32];
  return std::string(out, respell_json_number(number, out));
}

std::string read_all(const HeldBody& body, std::size_t piece) {
  auto reader = body.open();
  std::string all;
  std::string buffer(piece, '\0');
  // Only a read of 0 bytes ends the body; a shorter piece is appended by its own length, leaving
  // stale buffer bytes out.
  for (std::size_t n; (n = reader->read(buffer.data(), piece)) > 0;) all.append(buffer.data(), n);
  return all;
}

// The record writer's spellings and what JSON.stringify(JSON.parse(...)) makes of them.
TEST(RecordBody, NumbersAreSpeltAsThePageSpeltThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"10.0", "10"},
      {"0.1", "0.1"},
      {"1234.5", "1234.5"},
      {"1e-7", "1e-7"},
      {"1.5e16", "15000000000000000"},
      {"-0.0", "0"},
      {"0.0", "0"},
      {"0.00001", "0.00001"},
      {"1e-6", "0.000001"},
      {"0.000123", "0.000123"},
      {"123456789012345.0", "123456789012345"},
      {"1e21", "1e+21"},
      {"9.99e20", "999000000000000000000"},
      {"-2.5e-300", "-2.5e-300"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"5e-324", "5e-324"},
      {"100.0", "100"},
      {"-45.00012", "-45.00012"},
  };
  for (const auto& [native, page] : cases) EXPECT_EQ(respelt(native), page) << native;
}

TEST(RecordBody, OnlyNumbersChangeAndAnyPieceSizeGivesTheSameBytes) {
  // Digits, quotes and backslashes inside strings stay as they are.
  const std::string record =
      R"({"filename":"lap 10.0 \"best\" \\ 2.0e5.xrk","sample_rate":10.0,"duration_seconds":-0.0,)"
      R"("channels":{"speed":"GPS Speed 1.0"},"g_force_source":"sensor",)"
      R"("data":[{"timestamp":0.0,"speed":1.5e16,"rpm":null},{"timestamp":1e-6}]})";
  const std::string expected =
      R"({"filename":"lap 10.0 \"best\" \\ 2.0e5.xrk","sample_rate":10,"duration_seconds":0,)"
      R"("channels":{"speed":"GPS Speed 1.0"},"g_force_source":"sensor",)"
      R"("data":[{"timestamp":0,"speed":15000000000000000,"rpm":null},{"timestamp":0.000001}]})";
  const RecordBody body(record);
  EXPECT_EQ(body.size(), expected.size());
  // Pieces of 1 byte split every respelt number of several characters, so the reader has to keep
  // its place between calls.
  for (std::size_t piece : {1, 2, 7, 64, 65536}) EXPECT_EQ(read_all(body, piece), expected) << piece;
  // A second reading starts again from the first byte.
  EXPECT_EQ(read_all(body, 5), expected);
}

TEST(RecordBody, ALongRecordIsCountedInPiecesToTheSameSize) {
  // The filename contains an escaped copy of the data key followed by 1.0, which must stay as it
  // is because it lies inside a string.
  std::string record = R"({"filename":"a \"data\":[1.0,","data":[)";
  std::string expected = record;
  for (int i = 0; i < 600000; ++i) {
    const std::string n = std::to_string(i);
    // With six digits an item takes 36 bytes, so 600000 items come to roughly 21 MB, past the 16
    // MiB asserted below.
    record += (i ? ",{\"timestamp\":" : "{\"timestamp\":") + n + ".0,\"speed\":1e-6}";
    expected += (i ? ",{\"timestamp\":" : "{\"timestamp\":") + n + ",\"speed\":0.000001}";
  }
  record += "]}";
  expected += "]}";
  ASSERT_GT(record.size(), 16u * 1024 * 1024);
  const RecordBody body(record);
  EXPECT_EQ(body.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of many megabytes.
  EXPECT_TRUE(read_all(body, 65536) == expected);
}

TEST(HeldBodies, AHandleNamesItsBodyUntilReleasedAndANewBodyReplacesTheOld) {
  auto& held = HeldBodies::instance();
  auto first = std::make_shared<RecordBody>("[1.0]");
  const auto a = held.hold(first);
  EXPECT_EQ(held.find(a), first);
  const auto b = held.hold(std::make_shared<RecordBody>("[2.0]"));
  EXPECT_NE(a, b);
  EXPECT_EQ(held.find(a), nullptr);
  // Releasing a replaced handle reports false and must not disturb the body now held.
  EXPECT_FALSE(held.release(a));
  ASSERT_NE(held.find(b), nullptr);
  EXPECT_EQ(read_all(*held.find(b), 16), "[2]");
  EXPECT_TRUE(held.release(b));
  EXPECT_EQ(held.find(b), nullptr);
  EXPECT_FALSE(held.release(0));
}

}  // namespace
}  // namespace pacewise::fof
