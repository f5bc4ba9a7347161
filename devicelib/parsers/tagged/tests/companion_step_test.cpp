// The companion step: a ".drk" file beside a tagged file lends its session texts through the
// reader the request carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/parser/progress_sink.h"
#include "core/parser/rk_parser.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "parsers/tagged/tagged_parser_maker.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

struct ReaderCalls {
  int count = 0;
  std::u16string path;
  std::u16string workFolder;
};
// Shared by the reader functions below, which have no object of their own to record into; it has
// to be reset before each parse whose calls are counted.
ReaderCalls calls;

bool ReadsTexts(const std::u16string& path, const std::u16string& workFolder, CompanionTexts& texts) {
  ++calls.count;
  calls.path = path;
  calls.workFolder = workFolder;
  texts.racer = "Companion racer";
  texts.note = "Companion note";
  return true;  // vehicle, championship and session type stay empty: the file keeps its own
}

bool CannotRead(const std::u16string&, const std::u16string&, CompanionTexts& texts) {
  ++calls.count;
  // Filled in before the failure, so that a test notices if the texts of a failed read are used.
  texts.racer = "never used";
  return false;
}

bool Throws(const std::u16string&, const std::u16string&, CompanionTexts&) {
  ++calls.count;
  // The exception must stay inside ParsaFile: Parse still expects result.ok, and the texts remain
  // the file's own.
  throw std::runtime_error("damaged companion");
}

class CompanionStep : public ::testing::Test {
 protected:
  void SetUp() override { calls = {}; }

  // Writes run.xrk (racer "Ann", vehicle "Kart") and, when companionName is given, a companion
  // file beside it; then parses through the reader's maker with the given companion reader.
  std::unique_ptr<IRkParser> Parse(CompanionTextsReader reader, const std::string& companionName = "") {
    TaggedFileBuilder file;
    file.Src(430, 77).Text("RCR", "Ann").Text("VEH", "Kart").Text("NTE", "dry");
    const std::string path = folder_.File("run.xrk");
    file.WriteTo(path);
    if (!companionName.empty()) WriteFile(folder_.File(companionName), "not read by the test");
    const std::u16string wide(path.begin(), path.end());
    // The same path serves as file to parse and as original, so the companion is looked for in
    // folder_; work_ is a separate folder, which lets a test tell the two apart.
    ParserRequest request{GetNullGestInfoWIP(), work_.WidePath(), wide, wide, {}, reader};
    std::unique_ptr<IRkParser> parser = MakeTaggedParser(request);
    ParseResult result;
    parser->ParsaFile(result);
    EXPECT_TRUE(result.ok);
    return parser;
  }

  ScopedTempFolder folder_;
  ScopedTempFolder work_;
};

}  // namespace

TEST_F(CompanionStep, TheReaderGetsTheCompanionAndItsWorkFolderAndItsTextsReplaceTheFilesOwn) {
  const std::unique_ptr<IRkParser> parser = Parse(&ReadsTexts, "run.drk");
  // Ends the test when the reader was not called, as the recorded path and folder would be empty
  // then.
  ASSERT_EQ(calls.count, 1);
  EXPECT_EQ(calls.path, std::filesystem::path(folder_.File("run.drk")).u16string());
  // The reader gets its own subfolder of the work folder, with a closing slash. The parse has to
  // create it: neither the test nor ReadsTexts does.
  EXPECT_EQ(calls.workFolder, work_.WidePath() + u"drk/");
  EXPECT_TRUE(std::filesystem::is_directory(work_.File("drk")));
  EXPECT_EQ(parser->GetRacerName(), "Companion racer");
  EXPECT_EQ(parser->GetVehicleName(), "Kart");  // an empty companion text keeps the file's
}

TEST_F(CompanionStep, ACompanionIsFoundIgnoringLetterCase) {
  const std::unique_ptr<IRkParser> parser = Parse(&ReadsTexts, "RUN.DRK");
  ASSERT_EQ(calls.count, 1);
  // The path carries the name as it is spelled on disk, not one derived from run.xrk.
  EXPECT_EQ(calls.path, std::filesystem::path(folder_.File("RUN.DRK")).u16string());
  EXPECT_EQ(parser->GetRacerName(), "Companion racer");
}

TEST_F(CompanionStep, WithoutACompanionOrWithoutAReaderTheFileKeepsItsTexts) {
  // The rounds share folder_, so the case without a companion has to come first: the later ones
  // leave run.drk behind.
  struct Case {
    const char* name;
    CompanionTextsReader reader;
    std::string companion;
    int readerCalls;
  } cases[] = {
      {"no companion", &ReadsTexts, "", 0},
      {"no reader", nullptr, "run.drk", 0},
      {"unreadable companion", &CannotRead, "run.drk", 1},
      {"reader throws", &Throws, "run.drk", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per round, so the count would otherwise carry over.
    calls = {};
    const std::unique_ptr<IRkParser> parser = Parse(c.reader, c.companion);
    EXPECT_EQ(calls.count, c.readerCalls);
    EXPECT_EQ(parser->GetRacerName(), "Ann");
    EXPECT_EQ(parser->GetNoteText(), "dry");
  }
}
