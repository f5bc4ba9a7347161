// The conversion's steps against FakeFfmpeg: reuse of an MP4, the failure texts, the
// temporary file and the lock per file.
#include "lib/media/avi_conversion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <thread>

#include "fake_ffmpeg.h"
#include "media_test_support.h"

namespace pacewise::testing {
namespace {

using Lines = std::vector<std::string>;

// Gives each test its own folders and log, and runs conversions against a fake ffmpeg with a fixed
// CPU encoder, so no encoder probe takes part. Each convert() installs a new fake, so fake_
// belongs to the latest call.
class Conversion : public ::testing::Test {
 protected:
  Result<std::string> convert(const FakeFfmpegBehaviour& behaviour, const std::string& avi) {
    fake_ = std::make_unique<FakeFfmpeg>(tools_folder_.path(), behaviour);
    return convert_avi_to_mp4(avi, tools_with(fake_->program(), log_), [] { return VideoEncoder::libx264; });
  }
  std::string file(const std::string& name) { return folder_.file(name); }
  bool exists(const std::string& name) { return std::filesystem::exists(file(name)); }

  TestFolder folder_, tools_folder_;
  LogLines log_;
  std::unique_ptr<FakeFfmpeg> fake_;
};

// The fake's text under the final name, with no temporary file left, shows that the rename took
// place. The recorded call pins the order of the arguments: the input first, then the encoder with
// its options, and the output last.
TEST_F(Conversion, WritesTheTemporaryFileThenRenamesIt) {
  write_file(file("lap.avi"), "avi");
  Result<std::string> r = convert({}, file("lap.avi"));
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(text_of(r), file("lap.mp4"));
  EXPECT_EQ(read_file(file("lap.mp4")), "converted\n");
  EXPECT_FALSE(exists("lap.mp4.tmp"));
  EXPECT_EQ(read_file(file("lap.avi")), "avi");  // the source is left alone
  EXPECT_EQ(fake_->calls_starting("convert"),
            Lines{"convert -i " + file("lap.avi") +
                  " -c:v libx264 -preset fast -crf 22 -an -movflags +faststart"
                  " -f mp4 -y " +
                  file("lap.mp4.tmp")});
  EXPECT_EQ(log_.lines(), Lines{"[telemetry] Converting " + file("lap.avi") + " with CPU (libx264)"});
}

// Whatever follows the last dot is replaced in any case, and a name without a dot gets the
// extension added. The recorded call is looked at before the second convert(), which replaces the
// fake.
TEST_F(Conversion, UpperCaseAndMissingExtensions) {
  write_file(file("lap.AVI"), "avi");
  write_file(file("noext"), "avi");
  EXPECT_EQ(text_of(convert({}, file("lap.AVI"))), file("lap.mp4"));
  EXPECT_NE(fake_->calls_starting("convert").back().find(" -y " + file("lap.mp4.tmp")), std::string::npos);
  EXPECT_EQ(text_of(convert({}, file("noext"))), file("noext.mp4"));
}

// Existence alone decides, not age or content. The log stays empty as well, because the conversion
// returns before it chooses an encoder and writes its line.
TEST_F(Conversion, AnExistingMp4IsAnsweredWithoutFfmpeg) {
  write_file(file("lap.mp4"), "old");
  write_file(file("lap.avi"), "newer avi");  // newer, and still not converted again
  Result<std::string> r = convert({}, file("lap.avi"));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(text_of(r), file("lap.mp4"));
  EXPECT_EQ(read_file(file("lap.mp4")), "old");
  EXPECT_EQ(fake_->calls(), Lines{});
  EXPECT_EQ(log_.lines(), Lines{});
}

// The source is looked for before a finished MP4 is, so lap.mp4 does not hide a missing lap.avi.
// An empty path counts as relative and is refused with nothing after the colon.
TEST_F(Conversion, RefusalsBeforeFfmpegRuns) {
  write_file(file("lap.mp4"), "mp4");
  struct Case {
    std::string path, text;
  } cases[] = {
      {file("lap.avi"), "Source file not found: " + file("lap.avi")},  // even with its MP4 there
      {"cam/lap.avi", "Source path is not absolute: cam/lap.avi"},
      {"-i", "Source path is not absolute: -i"},
      {"", "Source path is not absolute: "},
  };
  for (const auto& c : cases) {
    Result<std::string> r = convert({}, c.path);
    EXPECT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(text_of(r), c.text);
  }
  EXPECT_EQ(fake_->calls(), Lines{});
}

TEST_F(Conversion, AFailingRunEndsWithTheTailOfItsErrorOutput) {
  write_file(file("lap.avi"), "avi");
  Result<std::string> r = convert(FakeFfmpegBehaviour().fails(1, 20), file("lap.avi"));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(text_of(r), "ffmpeg exited with code 1 while converting " + file("lap.avi") +
                            " (encoder: CPU (libx264)).\n\nffmpeg line 13\nffmpeg line 14\nffmpeg line 15\n"
                            "ffmpeg line 16\nffmpeg line 17\nffmpeg line 18\nffmpeg line 19\nffmpeg line 20");
  EXPECT_FALSE(exists("lap.mp4.tmp"));  // ffmpeg had written part of it
  EXPECT_FALSE(exists("lap.mp4"));
}

// Carriage returns before line feeds go, the final line feed adds no empty line, and the byte FF,
// which is never valid in UTF-8, becomes the replacement character EF BF BD.
TEST_F(Conversion, ErrorOutputIsCleanedUp) {
  write_file(file("lap.avi"), "avi");
  Result<std::string> r =
      convert(FakeFfmpegBehaviour().fails(183, 0, "first\\r\\nbad \\xff\\r\\nlast\\n"), file("lap.avi"));
  EXPECT_EQ(text_of(r), "ffmpeg exited with code 183 while converting " + file("lap.avi") +
                            " (encoder: CPU (libx264)).\n\nfirst\nbad \xEF\xBF\xBD\nlast");
}

TEST_F(Conversion, AnFfmpegThatCannotStartLeavesNothingBehind) {
  write_file(file("lap.avi"), "avi");
  LogLines log;
  Result<std::string> r = convert_avi_to_mp4(file("lap.avi"), tools_with("/nonexistent/ffmpeg", log),
                                             [] { return VideoEncoder::libx264; });
  EXPECT_EQ(text_of(r),
            "Failed to start ffmpeg (tried: /nonexistent/ffmpeg) — is it installed and on the PATH? "
            "(No such file or directory)");
  // The AVI is the one entry left: a program that never started wrote no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST_F(Conversion, WithoutFfmpegBesideTheProgramOrOnThePathTheBareNameIsTried) {
  write_file(file("lap.avi"), "avi");
  std::string saved = getenv("PATH") ? getenv("PATH") : "";
  // The bare name is searched for on this process's own PATH. The change affects the whole
  // process, so the old value is put back before the checks.
  setenv("PATH", tools_folder_.path().c_str(), 1);  // an empty folder
  LogLines log;
  MediaTools tools = default_media_tools();
  tools.log = log.sink();
  Result<std::string> r =
      convert_avi_to_mp4(file("lap.avi"), tools, [&] { return detect_gpu_encoder(tools); });
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(text_of(r),
            "Failed to start ffmpeg (tried: ffmpeg) — is it installed and on the PATH? "
            "(No such file or directory)");
  EXPECT_EQ(log.lines(), (Lines{"[telemetry] No GPU encoder available; falling back to CPU (libx264)",
                                "[telemetry] Converting " + file("lap.avi") + " with CPU (libx264)"}));
  EXPECT_FALSE(exists("lap.mp4.tmp"));
}

// The look for an MP4 happens before ffmpeg starts, so a file that turns up during the run goes
// unnoticed and the rename replaces it.
TEST_F(Conversion, AnMp4ThatAppearedMeanwhileIsReplaced) {
  write_file(file("lap.avi"), "avi");
  Result<std::string> r = convert(FakeFfmpegBehaviour().creates_mp4_meanwhile("file"), file("lap.avi"));
  EXPECT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(read_file(file("lap.mp4")), "converted\n");
}

// A file cannot be renamed over a folder, which forces the last step to fail. The finished output
// is kept then, unlike the partial output of a failed run.
TEST_F(Conversion, AFailedRenameKeepsTheTemporaryFile) {
  write_file(file("lap.avi"), "avi");
  Result<std::string> r = convert(FakeFfmpegBehaviour().creates_mp4_meanwhile("folder"), file("lap.avi"));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(text_of(r).rfind("Conversion succeeded but failed to rename temp file: ", 0), 0u) << text_of(r);
  EXPECT_EQ(read_file(file("lap.mp4.tmp")), "converted\n");
}

TEST_F(Conversion, TheSameAviTwiceAtOnceRunsFfmpegOnce) {
  write_file(file("lap.avi"), "avi");
  write_file(file("lap.AVI"), "avi");  // another file, but the same MP4 and temporary file
  fake_ = std::make_unique<FakeFfmpeg>(tools_folder_.path(), FakeFfmpegBehaviour().converts_in(0.3));
  MediaTools tools = tools_with(fake_->program(), log_);
  auto choice = [] { return VideoEncoder::libx264; };
  // One slot for each thread, empty until its conversion returns, so the threads share no element
  // and need no lock here.
  std::vector<std::optional<Result<std::string>>> results(3);
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&, i] {
      results[i] = convert_avi_to_mp4(i == 2 ? file("lap.AVI") : file("lap.avi"), tools, choice);
    });
  for (auto& t : threads) t.join();
  for (auto& r : results) {
    EXPECT_TRUE(r->ok()) << text_of(*r);
    EXPECT_EQ(text_of(*r), file("lap.mp4"));
  }
  // The two threads that waited for the lock find lap.mp4 once they hold it and return it without
  // a run of their own.
  EXPECT_EQ(fake_->calls_starting("convert").size(), 1u);
}

// The two AVIs have different temporary files and so different lock keys, which lets their runs
// overlap.
TEST_F(Conversion, DifferentFilesConvertAtTheSameTime) {
  write_file(file("a.avi"), "avi");
  write_file(file("b.avi"), "avi");
  fake_ = std::make_unique<FakeFfmpeg>(tools_folder_.path(), FakeFfmpegBehaviour().converts_in(0.5));
  MediaTools tools = tools_with(fake_->program(), log_);
  auto choice = [] { return VideoEncoder::libx264; };
  std::thread ta([&] { convert_avi_to_mp4(file("a.avi"), tools, choice); });
  std::thread tb([&] { convert_avi_to_mp4(file("b.avi"), tools, choice); });
  ta.join();
  tb.join();
  auto calls = fake_->calls();
  // Keeps the first word of each start and end record. Two starts before the first end show the
  // overlap; runs one after the other would give start, end, start, end.
  Lines order;
  for (auto& c : calls)
    if (c.rfind("start", 0) == 0 || c.rfind("end", 0) == 0) order.push_back(c.substr(0, c.find(' ')));
  EXPECT_EQ(order, (Lines{"start", "start", "end", "end"}));
  EXPECT_TRUE(std::filesystem::exists(file("a.mp4")));
  EXPECT_TRUE(std::filesystem::exists(file("b.mp4")));
}

// The child's standard input is /dev/null, so the fake has no input to record.
TEST_F(Conversion, FfmpegReadsNothingFromStandardInput) {
  write_file(file("lap.avi"), "avi");
  convert({}, file("lap.avi"));
  EXPECT_EQ(fake_->calls_starting("stdin"), Lines{});
}

// Calls the command body directly, without the dispatcher, so its own argument checks and its own
// answer for a missing file are what is tested.
TEST(ConvertCommand, AnswersTheMp4PathAsAJsonStringOrTheArgumentError) {
  TestFolder folder;
  write_file(folder.file("lap \"1\".avi"), "avi");
  // With the MP4 already there the command answers without needing ffmpeg. The quotes in the name
  // show that the path is escaped as JSON.
  write_file(folder.file("lap \"1\".mp4"), "mp4");
  struct Answer {
    std::string resolved, rejected;
  };
  auto run = [](nlohmann::json args) {
    // Shared with both callbacks, which are moved into the command along with the call; the
    // command answers before it returns, so the copy taken below is complete.
    auto answer = std::make_shared<Answer>();
    CommandCall call;
    call.name = "convert_avi_to_mp4";
    call.args = std::move(args);
    call.reply.resolve = [answer](std::string json) { answer->resolved = std::move(json); };
    call.reply.reject = [answer](std::string error) { answer->rejected = std::move(error); };
    convert_avi_to_mp4_command(std::move(call));
    return *answer;
  };
  Answer ok = run({{"aviPath", folder.file("lap \"1\".avi")}});
  EXPECT_EQ(ok.resolved, nlohmann::json(folder.file("lap \"1\".mp4")).dump());
  EXPECT_EQ(ok.rejected, "");

  Answer missing = run(nlohmann::json::object());
  EXPECT_EQ(missing.rejected,
            invalid_argument_text("convert_avi_to_mp4", "aviPath",
                                  "command convert_avi_to_mp4 missing required key aviPath"));
  Answer wrong_type = run({{"aviPath", 5}});
  EXPECT_EQ(wrong_type.rejected.rfind("invalid args `aviPath` for command `convert_avi_to_mp4`", 0), 0u);
  Answer not_found = run({{"aviPath", folder.file("gone.avi")}});
  EXPECT_EQ(not_found.rejected, "Source file not found: " + folder.file("gone.avi"));
}

}  // namespace
}  // namespace pacewise::testing
