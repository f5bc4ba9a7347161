// Requested tags copied into files beside the parsed file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/parser/progress_sink.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "foundation/tests/support/log_capture.h"
#include "foundation/tests/support/write_failures.h"
#include "parsers/tagged/tagged_parser.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

class DebugTagFiles : public ::testing::Test {
 protected:
  ParseResult Parse(const TaggedFileBuilder& file, const std::map<std::string, std::string>& requests,
                    const std::string& folder) {
    file.WriteTo(folder + "run.xrk");
    return ParseAgain(requests, folder);
  }
  // Parses the file the last Parse wrote into folder.
  ParseResult ParseAgain(const std::map<std::string, std::string>& requests, const std::string& folder) {
    const std::string path = folder + "run.xrk";
    CParserVantor_2Gv4 parser(GetNullGestInfoWIP(), work_.WidePath(),
                              std::u16string(path.begin(), path.end()));
    parser.SetDebugTags(requests);
    ParseResult result;
    parser.ParsaFile(result);
    return result;
  }
  static TaggedFileBuilder LogFile(bool withIdent) {
    TaggedFileBuilder file;
    if (withIdent) file.Src(430, 1);
    file.Add("XLOG", 1, TextBytes("0123456789"))
        .Text("RCR", "Ann")
        .Add("XLOG", 1, {})
        .Add("XLOG", 2, TextBytes("abcde"))
        .Raw(Bytes(21, 0));
    return file;
  }

  ScopedTempFolder work_;
  ScopedTempFolder data_;
};

}  // namespace

TEST_F(DebugTagFiles, PayloadsOfARequestedTagAreJoinedInFileOrder) {
  EXPECT_TRUE(Parse(LogFile(true), {{"XLOG", ".xlog"}, {"RCR", ".rcr"}, {"NONE", ".none"}}, data_.Path()).ok);
  EXPECT_EQ(ReadFile(data_.File("run.xrk.xlog")), "0123456789abcde");
  // Tags the reader handles itself, and names the file lacks, write nothing.
  EXPECT_FALSE(std::filesystem::exists(data_.File("run.xrk.rcr")));
  EXPECT_FALSE(std::filesystem::exists(data_.File("run.xrk.none")));
}

TEST_F(DebugTagFiles, ACompressedFilesCopiesTakeTheNameOfTheTaggedFileBesideIt) {
  // The tagged file a compressed one holds is read from the work folder.
  const std::string inflated = work_.File("RUN.xrk");
  LogFile(true).WriteTo(inflated);
  const std::string original = data_.File("RUN.XRZ");
  CParserVantor_2Gv4 parser(GetNullGestInfoWIP(), work_.WidePath(),
                            std::u16string(inflated.begin(), inflated.end()),
                            std::u16string(original.begin(), original.end()));
  parser.SetDebugTags({{"XLOG", ".xlog"}});
  ParseResult result;
  parser.ParsaFile(result);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(ReadFile(data_.File("RUN.xrk.xlog")), "0123456789abcde");
  EXPECT_FALSE(std::filesystem::exists(work_.File("RUN.xrk.xlog")));
}

TEST_F(DebugTagFiles, WrittenAlsoWithoutIdentAndReplacedOnTheNextParse) {
  WriteFile(data_.File("run.xrk.xlog"), "older and longer content");
  const ParseResult result = Parse(LogFile(false), {{"XLOG", ".xlog"}}, data_.Path());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, u"No configuration tags found");
  EXPECT_EQ(ReadFile(data_.File("run.xrk.xlog")), "0123456789abcde");
}

TEST_F(DebugTagFiles, NoRequestNoFileAndAnUnwritableFolderChangesNothing) {
  EXPECT_TRUE(Parse(LogFile(true), {}, data_.Path()).ok);
  EXPECT_FALSE(std::filesystem::exists(data_.File("run.xrk.xlog")));

  const std::string readOnly = data_.Path() + "ro/";
  std::filesystem::create_directory(readOnly);
  LogFile(true).WriteTo(readOnly + "run.xrk");
  // A request whose suffix names a folder that does not exist cannot be written.
  EXPECT_TRUE(Parse(LogFile(true), {{"XLOG", "/missing/x"}}, readOnly).ok);
  EXPECT_FALSE(std::filesystem::exists(readOnly + "run.xrk/missing/x"));
}

TEST_F(DebugTagFiles, ALinkAtTheCopysNameIsReplacedAndAFailedWriteLeavesTheOldCopy) {
  // A link at the name is replaced by the copy, never written through.
  std::filesystem::create_symlink("/dev/full", data_.File("run.xrk.xlog"));
  TaggedFileBuilder file = LogFile(true);
  file.Add("YDBG", 1, TextBytes("after"));
  EXPECT_TRUE(Parse(file, {{"XLOG", ".xlog"}, {"YDBG", ".ydbg"}}, data_.Path()).ok);
  EXPECT_FALSE(std::filesystem::is_symlink(data_.File("run.xrk.xlog")));
  EXPECT_EQ(ReadFile(data_.File("run.xrk.xlog")), "0123456789abcde");
  EXPECT_EQ(ReadFile(data_.File("run.xrk.ydbg")), "after");
  // With writes failing the copies of the last parse stay whole, and the failure is logged.
  {
    const FileSizeLimitOfZero fullDisk;
    const LogCapture log;
    ParseAgain({{"XLOG", ".xlog"}}, data_.Path());
    EXPECT_TRUE(log.Has({"run.xrk.xlog", "keeps what it held"}));
  }
  EXPECT_EQ(ReadFile(data_.File("run.xrk.xlog")), "0123456789abcde");
}
