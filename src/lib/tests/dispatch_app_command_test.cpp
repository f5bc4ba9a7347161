#include "lib/dispatch_app_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "common/testing/reply_probe.h"
#include "lib/setup_app.h"
#include "video_server/video_server.h"

namespace pacewise {
namespace {

using testing::ReplyProbe;

CommandCall make_call(const std::string& name, nlohmann::json args, ReplyProbe& probe) {
  CommandCall call;
  call.name = name;
  call.args = std::move(args);
  call.reply = probe.reply();
  return call;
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

TEST(DispatchAppCommand, OtherNamesAreNotTheProgramsAndStayUnanswered) {
  const char* names[] = {"Is_fof_supported",        "IS_FOF_SUPPORTED",     "is_fof_supported ",
                         " is_fof_supported",       "is_fof_supporte",      "is_fof_supportedd",
                         "parse_fof_File",          "parse_fof_file ",      "convert_avi_to_MP4",
                         "get_video_stream_port\n", "get_video_stream_por", "",
                         "plugin:fs|read_file"};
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
