/*
 * Runs ParserFactory on small files in one scratch folder and checks which reader comes back,
 * which path it will parse and what becomes of its work folder in another. Make() appends a
 * ParserSetUp to a list and passes it to the factory, so a test reads the failure text or the
 * folder from the last entry and clears the list to make the folders go. A parser that was built
 * is dropped before its set-up is. The makers and the inflation limit are process-wide, so what a
 * test changes has to be put back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include <sys/stat.h>

#include "api/file_types.h"
#include "api/parser_factory.h"
#include "api/tests/support/test_parser.h"
#include "api/zlib_inflate.h"
#include "core/parser/progress_sink.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/text/encoding.h"
#include "parsers/registry/registry.h"
#include "testing/devicelib/zlib_stream.h"

namespace {

class Factory : public ::testing::Test {
 protected:
  // User files go under data_ and work folders under temp_, so that WorkFolders() lists just what
  // the factory made.
  void SetUp() override {
    SetParserMakerForTesting(kFileTypeTagged, &MakeTestParser);
    std::filesystem::create_directory(data_.Path() + "logs");
  }
  void TearDown() override {
    SetParserMakerForTesting(kFileTypeTagged, nullptr);
    SetParserMakerForTesting(kFileTypeDrk, nullptr);
  }
  // The work folder of each parser made stays until the fixture ends.
  std::unique_ptr<IRkParser> Make(const std::string& path) {
    setUps_.emplace_back();
    return ParserFactory(GetNullGestInfoWIP(), Utf8ToWStr(path), temp_.WidePath(), setUps_.back());
  }
  // Null for a parser of another class as well as for no parser at all, which lets the tests tell
  // TestParser from the library's own readers.
  TestParser* AsTest(const std::unique_ptr<IRkParser>& parser) {
    return dynamic_cast<TestParser*>(parser.get());
  }
  std::vector<std::string> WorkFolders() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  ScopedTempFolder temp_;
  ScopedTempFolder data_;
  // A list keeps its elements in place, so a set-up handed to the factory does not move when a
  // later Make() adds another. Declared after temp_, it is destroyed first, while the folder
  // around the work folders still exists.
  std::list<ParserSetUp> setUps_;
};

}  // namespace

TEST_F(Factory, TaggedFileIsParsedWhereItLiesWithAWorkFolderOfItsOwn) {
  const std::string path = data_.File("logs/Run 3.xrk");
  TestScript().Channel("RPM", "rpm").Sample(0, 1000).WriteTo(path);
  auto parser = Make(path);
  TestParser* test = AsTest(parser);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(WStrToUtf8(test->GetFilePath()), path);
  EXPECT_EQ(WStrToUtf8(test->OriginalPath()), path);
  const std::string folder = WStrToUtf8(test->GetWorkFolder());
  // The work folder is named after the file's stem, here "Run 3", then a dash and a part that
  // varies with the time, so only the start is compared.
  EXPECT_TRUE(folder.starts_with(temp_.Path() + "Run 3-")) << folder;
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::vector<std::u16string> temps;
  test->CopyTempFiles(temps);
  EXPECT_TRUE(temps.empty());
}

TEST_F(Factory, CompressedFileIsInflatedIntoTheWorkFolderNeverBesideTheUsersFile) {
  const std::string path = data_.File("logs/RUN.XRZ");
  const std::string sibling = data_.File("logs/RUN.xrk");
  // This is the name that inflating next to RUN.XRZ would write to. Its content has to survive
  // unchanged.
  WriteFile(sibling, "the user's own tagged file");
  const std::string script = TestScript().Channel("Speed", "km/h").Sample(0, 12).Text();
  WriteFile(path, ZlibCompress(script));

  auto parser = Make(path);
  TestParser* test = AsTest(parser);
  ASSERT_NE(test, nullptr);
  const std::string inflated = WStrToUtf8(test->GetFilePath());
  EXPECT_EQ(inflated, WStrToUtf8(test->GetWorkFolder()) + "RUN.xrk");
  EXPECT_EQ(ReadFile(inflated), script);
  EXPECT_EQ(ReadFile(sibling), "the user's own tagged file");
  EXPECT_EQ(WStrToUtf8(test->OriginalPath()), path);
  std::vector<std::u16string> temps;
  test->CopyTempFiles(temps);
  // The inflated copy is reported as a temporary file. A tagged file that is parsed in place
  // reports none.
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(WStrToUtf8(temps[0]), inflated);

  ParseResult result;
  test->ParsaFile(result);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(test->GetChannels().size(), 1u);
}

TEST_F(Factory, CompressedFilesThatCannotBeReadOrAreNoStreamsAreLeftToTheReader) {
  // The reader then meets no copy, or an empty one, and refuses the file itself.
  const std::string garbage = data_.File("logs/garbage.hrz");
  WriteFile(garbage, "not compressed");
  // Neither file counts as a set-up failure: a parser is still made and the failure text stays
  // empty.
  for (const std::string& path : {data_.File("logs/missing.xrz"), garbage}) {
    EXPECT_NE(Make(path), nullptr) << path;
    EXPECT_EQ(WStrToUtf8(setUps_.back().failure), "") << path;
  }
}

TEST_F(Factory, TypesWithoutAReaderBuildNothingAndTheirFolderGoesWithTheirSetUp) {
  EXPECT_EQ(BuiltInParserMaker(kFileTypeCsv), nullptr);
  EXPECT_EQ(Make(data_.File("logs/b.csv")), nullptr);
  // The work folder exists even though no reader was found for the type. The set-up owns it, so
  // clearing the list removes it.
  EXPECT_EQ(WorkFolders().size(), 1u);
  setUps_.clear();
  EXPECT_TRUE(WorkFolders().empty());
}

TEST_F(Factory, TaggedFilesHaveTheLibrarysOwnReader) {
  SetParserMakerForTesting(kFileTypeTagged, nullptr);
  auto parser = Make(data_.File("logs/a.xrk"));
  ASSERT_NE(parser, nullptr);
  // TestParser also reports file type 2, so the type alone would not show that the library's own
  // reader was made.
  EXPECT_EQ(AsTest(parser), nullptr);
  EXPECT_EQ(parser->GetFileType(), 2);
}

TEST_F(Factory, WorkFolderGoesWithEverythingInsideButNoLinkIsFollowed) {
  const std::string outside = data_.File("logs/keep.txt");
  WriteFile(outside, "the user's file");
  const std::string path = data_.File("logs/run.xrz");
  WriteFile(path, ZlibCompress(TestScript().Channel("Speed", "km/h").Sample(0, 12).Text()));
  auto parser = Make(path);
  ASSERT_NE(parser, nullptr);
  // The path is copied now because the set-up that holds it is gone before the checks.
  const std::string folder = WStrToUtf8(setUps_.back().workFolder.Path());
  std::filesystem::create_symlink(outside, folder + "link-to-file");
  // This link leads to the folder that holds both keep.txt and run.xrz. Removal that went through
  // it would delete them, so both are checked below.
  std::filesystem::create_symlink(data_.File("logs"), folder + "link-to-folder");
  parser.reset();
  setUps_.clear();
  EXPECT_TRUE(WorkFolders().empty());
  EXPECT_EQ(ReadFile(outside), "the user's file");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(Factory, InflationOverTheLimitIsRefusedWithItsReasonAndLeavesNothing) {
  const std::string path = data_.File("logs/bomb.xrz");
  // A run of equal bytes compresses to a small fraction of its size, so the limit has to be
  // measured on the 300000 bytes that come out and not on the source file.
  WriteFile(path, ZlibCompress(std::string(300000, '\0')));
  SetInflationLimitForTesting(100000);
  EXPECT_EQ(Make(path), nullptr);
  // Put back straight after the call, before any check, since the limit would otherwise apply to
  // later tests too.
  SetInflationLimitForTesting(0);
  EXPECT_EQ(WStrToUtf8(setUps_.back().failure), "The compressed file inflates to more than 100000 bytes");
  setUps_.clear();
  EXPECT_TRUE(WorkFolders().empty());
}

TEST_F(Factory, CompressedFifoIsRefusedWithoutWaiting) {
  const std::string path = data_.File("logs/pipe.xrz");
  // Opening a pipe for reading normally blocks until a writer appears, and there is none here. A
  // factory that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(Make(path), nullptr);
  EXPECT_EQ(WStrToUtf8(setUps_.back().failure), "The file is not a regular file");
}

TEST_F(Factory, AnalysisFilesGoToTheirOwnReader) {
  // The built-in maker makes the analysis-file reader; a maker set for tests takes its place.
  const auto builtIn = Make(data_.File("logs/a.drk"));
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(builtIn->GetFileType(), 9);
  SetParserMakerForTesting(kFileTypeDrk, &MakeTestParser);
  const std::string path = data_.File("logs/a.drk");
  auto parser = Make(path);
  ASSERT_NE(AsTest(parser), nullptr);
  EXPECT_EQ(WStrToUtf8(parser->GetFilePath()), path);
}

TEST_F(Factory, EmptyTempFolderFallsBackToTheApplicationsOwn) {
  const std::string path = data_.File("logs/fallback.xrk");
  TestScript().Vehicle("x").WriteTo(path);
  // A set-up of its own, because this work folder lies outside temp_. The test removes it by hand
  // and checks that it is gone.
  ParserSetUp setUp;
  auto parser = ParserFactory(GetNullGestInfoWIP(), Utf8ToWStr(path), u"", setUp);
  ASSERT_NE(AsTest(parser), nullptr);
  const std::string folder = WStrToUtf8(AsTest(parser)->GetWorkFolder());
  EXPECT_NE(folder.find("fallback-"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  parser.reset();
  setUp.workFolder.Remove();
  EXPECT_FALSE(std::filesystem::exists(folder));
}
