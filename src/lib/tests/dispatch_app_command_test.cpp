#include "lib/dispatch_app_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "common/held_bodies.h"
#include "common/testing/reply_probe.h"
#include "lib/setup_app.h"
#include "testing/temp_folder.h"
#include "video_server/video_server.h"

namespace pacewise {
namespace {

using testing::ReplyProbe;
using testing::TempFolder;

// A call as the router makes it; by default the page may read every file.
CommandCall make_call(
    const std::string& name, nlohmann::json args, ReplyProbe& probe,
    std::function<bool(const std::string&)> page_may_read = [](const std::string&) { return true; }) {
  CommandCall call;
  call.name = name;
  call.args = std::move(args);
  call.reply = probe.reply();
  call.page_may_read = std::move(page_may_read);
  return call;
}

// Writes a file of the folder and answers its path.
std::string put(const TempFolder& folder, const std::string& name, const std::string& content) {
  const std::string path = folder.file(name);
  testing::write_file(path, content);
  return path;
}

TEST(DispatchAppCommand, IsFofSupportedAnswersTrueAtOnce) {
  ReplyProbe probe;
  EXPECT_TRUE(dispatch_app_command(make_call("is_fof_supported", nlohmann::json::object(), probe)));
  // Inline: answered before the handler returned, on this thread.
  ASSERT_EQ(probe.count(), 1);
  EXPECT_TRUE(probe.resolved());
  EXPECT_EQ(nlohmann::json::parse(probe.text()), true);
}

TEST(DispatchAppCommand, VideoStreamPortIsTheServersPortOnEveryCall) {
  setup_app();
  std::vector<std::string> answers;
  for (int i = 0; i < 3; ++i) {
    ReplyProbe probe;
    EXPECT_TRUE(dispatch_app_command(make_call("get_video_stream_port", {}, probe)));
    ASSERT_EQ(probe.count(), 1);
    EXPECT_TRUE(probe.resolved());
    answers.push_back(probe.text());
  }
  EXPECT_EQ(nlohmann::json::parse(answers[0]), video_stream_port());
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[1], answers[2]);
}

// The held record's commands answer at once; release_parsed_record and get_video_stream_port
// have names of one length, which must not make one hide the other.
TEST(DispatchAppCommand, HeldRecordCommandsAnswerForAnUnknownIdAtOnce) {
  const std::pair<const char*, const char*> calls[] = {{"cancel_fof_import", "importId"},
                                                       {"release_parsed_record", "handle"}};
  for (const auto& [name, key] : calls) {
    ReplyProbe probe;
    EXPECT_TRUE(dispatch_app_command(make_call(name, {{key, 987654321}}, probe))) << name;
    ASSERT_EQ(probe.count(), 1) << name;
    EXPECT_TRUE(probe.resolved()) << name;
    EXPECT_EQ(probe.text(), "false") << name;
  }
}

TEST(DispatchAppCommand, OtherNamesAreNotTheProgramsAndStayUnanswered) {
  const char* names[] = {"Is_fof_supported",        "IS_FOF_SUPPORTED",     "is_fof_supported ",
                         " is_fof_supported",       "is_fof_supporte",      "is_fof_supportedd",
                         "parse_fof_File",          "parse_fof_file ",      "convert_avi_to_MP4",
                         "get_video_stream_port\n", "get_video_stream_por", "",
                         "release_parsed_recorD",   "cancel_fof_import_",   "plugin:fs|read_file"};
  for (const char* name : names) {
    ReplyProbe probe;
    EXPECT_FALSE(dispatch_app_command(make_call(name, {}, probe))) << '"' << name << '"';
    EXPECT_EQ(probe.count(), 0) << name;
  }
  // Same length as a real name, one letter apart.
  ReplyProbe probe;
  EXPECT_FALSE(dispatch_app_command(make_call("parse_fof_fild", {}, probe)));
  EXPECT_FALSE(dispatch_app_command(make_call(std::string("is_fof_supported\0", 17), {}, probe)));
  EXPECT_EQ(probe.count(), 0);
}

TEST(DispatchAppCommand, LongCommandsAnswerFromTheirTasksWithTheArgumentText) {
  struct Case {
    const char* command;
    const char* key;
    nlohmann::json args;
    const char* problem;
  };
  const Case cases[] = {
      {"parse_fof_file", "filePath", nlohmann::json::object(), "missing required key filePath"},
      {"parse_fof_file", "filePath", {{"filePath", 42}}, "invalid type"},
      {"parse_fof_file", "filePath", {{"filePath", nullptr}}, "missing required key filePath"},
      {"convert_avi_to_mp4", "aviPath", nlohmann::json::object(), "missing required key aviPath"},
      {"convert_avi_to_mp4", "aviPath", {{"aviPath", {{"nested", true}}}}, "invalid type"},
      {"convert_avi_to_mp4", "aviPath", {{"filePath", "/tmp/a.avi"}}, "missing required key aviPath"},
  };
  for (const auto& c : cases) {
    ReplyProbe probe;
    EXPECT_TRUE(dispatch_app_command(make_call(c.command, c.args, probe))) << c.command;
    ASSERT_TRUE(probe.wait()) << c.command;
    EXPECT_EQ(probe.count(), 1);
    EXPECT_FALSE(probe.resolved());
    const std::string text = probe.text();
    EXPECT_NE(text.find(std::string("`") + c.key + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("`") + c.command + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(c.problem), std::string::npos) << text;
  }
}

// The program's commands read and convert only what the page could read anyway: a path from
// the page elsewhere (or a link to elsewhere) is answered as missing, at once, and never reaches
// the import or ffmpeg.
TEST(DispatchAppCommand, LongCommandsTakeOnlyPathsThePageMayRead) {
  const TempFolder scope("pacewise-dispatch");
  const TempFolder outside("pacewise-dispatch", "/var/tmp");  // in no scope and no video root
  const std::string passwd_link = scope.file("passwd.avi");
  std::filesystem::create_symlink("/etc/passwd", passwd_link);
  const std::string avi = put(scope, "clip.avi", "not really"), mp4 = put(scope, "clip.mp4", "converted");
  const std::string secret = put(outside, "secret.xrk", "x");
  const std::string root = scope.path().string();
  auto page_may_read = [root](const std::string& path) { return path.rfind(root + "/", 0) == 0; };
  struct Case {
    const char* command;
    nlohmann::json args;
    bool resolved;
    std::string text;  // the answer; empty: any refusal but the one of a missing file
  } cases[] = {
      {"convert_avi_to_mp4", {{"aviPath", "/etc/passwd"}}, false, "Source file not found: /etc/passwd"},
      {"convert_avi_to_mp4", {{"aviPath", passwd_link}}, false, "Source file not found: " + passwd_link},
      {"convert_avi_to_mp4",
       {{"aviPath", root + "/../../etc/passwd"}},
       false,
       "Source file not found: " + root + "/../../etc/passwd"},
      {"convert_avi_to_mp4", {{"aviPath", avi}}, true, nlohmann::json(mp4).dump()},
      {"parse_fof_file", {{"filePath", "/etc/passwd"}}, false, "File not found: /etc/passwd"},
      {"parse_fof_file", {{"filePath", passwd_link}}, false, "File not found: " + passwd_link},
      {"parse_fof_file", {{"filePath", secret}}, false, "File not found: " + secret},
      {"parse_fof_file", {{"filePath", put(scope, "run.xrk", "x")}}, false, ""},
  };
  for (const auto& c : cases) {
    ReplyProbe probe;
    EXPECT_TRUE(dispatch_app_command(make_call(c.command, c.args, probe, page_may_read)));
    ASSERT_TRUE(probe.wait(std::chrono::seconds(60))) << c.args.dump();
    EXPECT_EQ(probe.resolved(), c.resolved) << c.args.dump() << ": " << probe.text();
    if (c.text.empty())
      EXPECT_EQ(probe.text().rfind("File not found", 0), std::string::npos) << probe.text();
    else
      EXPECT_EQ(probe.text(), c.text);
  }
  // A conversion may also take what the video server would serve: the videos under /tmp.
  const TempFolder videos("pacewise-dispatch", "/tmp");
  const std::string served = put(videos, "lap.avi", "x");
  put(videos, "lap.mp4", "converted");
  ReplyProbe probe;
  dispatch_app_command(make_call("convert_avi_to_mp4", {{"aviPath", served}}, probe,
                                 [](const std::string&) { return false; }));
  ASSERT_TRUE(probe.wait(std::chrono::seconds(60)));
  EXPECT_TRUE(probe.resolved()) << probe.text();
  // Without a rule from the shell nothing is taken.
  ReplyProbe none;
  dispatch_app_command(make_call("parse_fof_file", {{"filePath", avi}}, none, nullptr));
  EXPECT_EQ(none.text(), "File not found: " + avi);
}

// A picked AVI whose name is not UTF-8 reaches the page, and comes back from it, under a shown
// name: the conversion takes the file the user picked, and the page gets the MP4 under a name
// that leads back to the MP4 itself.
TEST(DispatchAppCommand, AConversionTakesThePickedFileWhoseNameIsNotUtf8) {
  const TempFolder scope("pacewise-dispatch");
  const std::string avi = put(scope, "cam\xfe.avi", "x"), mp4 = put(scope, "cam\xfe.mp4", "converted");
  auto picked = std::make_shared<PickedNames>();
  const std::string shown = picked->remember(avi);
  ASSERT_NE(shown, avi);
  ReplyProbe probe;
  CommandCall call = make_call("convert_avi_to_mp4", {{"aviPath", shown}}, probe);
  call.picked_names = picked;
  dispatch_app_command(std::move(call));
  ASSERT_TRUE(probe.wait(std::chrono::seconds(60)));
  ASSERT_TRUE(probe.resolved()) << probe.text();
  const std::string answered = nlohmann::json::parse(probe.text()).get<std::string>();
  EXPECT_EQ(picked->system_path(answered).value(), mp4);
}

// What a held body sends, read whole in small pieces.
std::string read_body(std::uint64_t handle) {
  auto body = HeldBodies::instance().find(handle);
  if (!body) return "(no body)";
  auto reader = body->open();
  std::string all;
  char piece[7];
  while (const std::size_t n = reader->read(piece, sizeof piece)) all.append(piece, n);
  return all;
}

// A ".vbo" goes out as it lies on disk, framed by the page's texts, under a handle; only a file
// the page may read, and only a regular one.
TEST(DispatchAppCommand, HoldFileBodySendsTheFileBetweenThePagesTexts) {
  const TempFolder scope("pacewise-dispatch");
  const std::string root = scope.path().string();
  auto page_may_read = [root](const std::string& path) { return path.rfind(root + "/", 0) == 0; };
  const std::string vbo = put(scope, "run.vbo", "0123456789abcdef");
  const std::string head = "--b\r\nhead\r\n\r\n", tail = "\r\n--b--\r\n";
  ReplyProbe probe;
  EXPECT_TRUE(dispatch_app_command(make_call(
      "hold_file_body", {{"filePath", vbo}, {"head", head}, {"tail", tail}}, probe, page_may_read)));
  ASSERT_EQ(probe.count(), 1);
  ASSERT_TRUE(probe.resolved()) << probe.text();
  const auto answer = nlohmann::json::parse(probe.text());
  EXPECT_EQ(answer["fileSize"], 16);
  const std::uint64_t handle = answer["handle"];
  EXPECT_EQ(read_body(handle), head + "0123456789abcdef" + tail);
  EXPECT_EQ(read_body(handle), read_body(handle)) << "a re-sent request sends it again";
  EXPECT_EQ(HeldBodies::instance().find(handle)->size(), head.size() + 16 + tail.size());
  // A file cut short after it was held ends the body short, so the transfer fails.
  std::filesystem::resize_file(vbo, 4);
  EXPECT_EQ(read_body(handle), head + "0123");
  EXPECT_TRUE(HeldBodies::instance().release(handle));

  std::filesystem::create_directory(scope.file("folder.vbo"));
  const TempFolder outside("pacewise-dispatch", "/var/tmp");
  for (const std::string& refused : {scope.file("missing.vbo"), scope.file("folder.vbo"),
                                     put(outside, "secret.vbo", "x"), std::string("/etc/passwd")}) {
    ReplyProbe refusal;
    dispatch_app_command(make_call("hold_file_body", {{"filePath", refused}}, refusal, page_may_read));
    EXPECT_FALSE(refusal.resolved()) << refused;
    EXPECT_EQ(refusal.text(), "File not found: " + refused);
  }
}

TEST(DispatchAppCommand, ConcurrentLongCommandsAreEachAnswered) {
  std::vector<std::unique_ptr<ReplyProbe>> probes;
  const std::pair<const char*, nlohmann::json> calls[] = {
      {"convert_avi_to_mp4", {{"aviPath", "/nonexistent/a.avi"}}},
      {"convert_avi_to_mp4", {{"aviPath", "/nonexistent/b.avi"}}},
      {"parse_fof_file", {{"filePath", "/nonexistent/c.xrk"}}},
  };
  for (const auto& [name, args] : calls) {
    probes.push_back(std::make_unique<ReplyProbe>());
    EXPECT_TRUE(dispatch_app_command(make_call(name, args, *probes.back())));
  }
  for (auto& probe : probes) {
    ASSERT_TRUE(probe->wait(std::chrono::seconds(60)));
    EXPECT_EQ(probe->count(), 1);
  }
}

}  // namespace
}  // namespace pacewise
