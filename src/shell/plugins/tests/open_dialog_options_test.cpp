/*
 * Checks how the open dialog's JSON arguments become options, how file name patterns are built
 * from extensions, and how picks become a JSON answer or a refusal text. These steps are called
 * directly as plain functions, so no window is needed. The last test goes through the dialog
 * plugin itself and reads its replies and the picks recorded by the test services.
 */
#include <gtest/gtest.h>

#include "shell/plugins/open_dialog_options.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

using nlohmann::json;

// The parser answers a variant holding either options or a problem text. A problem is recorded
// with ADD_FAILURE, since the ASSERT macros cannot be used in a function that returns a value, and
// the test goes on with default options.
OpenDialogOptions parsed(const json& args) {
  auto result = parse_open_dialog_options(args);
  if (auto* problem = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << *problem;
    return {};
  }
  return std::get<OpenDialogOptions>(result);
}

// Extensions lose a leading "*." and their leading dots, and empty results are dropped: "*..drk"
// becomes "drk", "../u/" becomes "/u/" and "*." vanishes. "*" and "**.vbo" start with neither and
// stay as they are.
TEST(OpenDialogOptions, ReadsWhatThePageSends) {
  OpenDialogOptions video = parsed(json::parse(R"({"options": {"multiple": false, "directory": false,
      "defaultPath": "/home/driver/sessions/../videos/",
      "filters": [{"name": "Video", "extensions": ["mp4", "avi", "mov", "mkv", "webm"]}]}})"));
  EXPECT_FALSE(video.directory);
  EXPECT_FALSE(video.multiple);
  // The "sessions/.." pair is folded away but the trailing slash stays. std::filesystem::path
  // treats "videos/" and "videos" as different, so losing the slash would fail here.
  EXPECT_EQ(video.default_path, std::filesystem::path("/home/driver/videos/"));
  // Stops before filters[0] is read, because parsed() hands back an empty list after a failed
  // parse.
  ASSERT_EQ(video.filters.size(), 1u);
  EXPECT_EQ(video.filters[0].name, "Video");
  EXPECT_EQ(video.filters[0].extensions, (std::vector<std::string>{"mp4", "avi", "mov", "mkv", "webm"}));

  OpenDialogOptions folder =
      parsed(json::parse(R"({"options": {"directory": true, "title": "Session folder"}})"));
  EXPECT_TRUE(folder.directory);
  EXPECT_EQ(folder.title, "Session folder");
  EXPECT_FALSE(folder.default_path);

  // A missing "options" key and an explicit null are both accepted and leave the defaults.
  OpenDialogOptions none = parsed(json::object());
  EXPECT_FALSE(none.directory || none.multiple || none.title || none.default_path);
  EXPECT_TRUE(parsed(json{{"options", nullptr}}).filters.empty());
  // Extensions written with a dot or a wildcard mean the same.
  EXPECT_EQ(
      parsed(json::parse(R"({"options": {"filters": [{"name": "L", "extensions": [".xrk", "*.drk", ""]}]}})"))
          .filters[0]
          .extensions,
      (std::vector<std::string>{"xrk", "drk"}));
  // However many dots the page writes, no extension is empty or starts with one (inputs the
  // bridge fuzzer found).
  EXPECT_EQ(parsed(json::parse(R"({"options": {"filters": [{"name": "L", "extensions":
                ["*..drk", "../u/", "..xrk", "*.", ".", "*...", "*", "**.vbo"]}]}})"))
                .filters[0]
                .extensions,
            (std::vector<std::string>{"drk", "/u/", "xrk", "*", "**.vbo"}));
}

TEST(OpenDialogOptions, RejectsIllTypedOptions) {
  // Pairs of arguments and the end of the expected message. Values are not converted: 1 is no
  // boolean and 4 is no extension.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"options": 3})", "options must be an object"},
      {R"({"options": {"title": 1}})", "title must be a string"},
      {R"({"options": {"multiple": "yes"}})", "multiple must be a boolean"},
      {R"({"options": {"directory": 1}})", "directory must be a boolean"},
      {R"({"options": {"defaultPath": []}})", "defaultPath must be a string"},
      {R"({"options": {"filters": {"name": "x"}}})", "filters must be a list of {name, extensions}"},
      {R"({"options": {"filters": [{"name": "x", "extensions": "mp4"}]}})",
       "filters must be a list of {name, extensions}"},
      {R"({"options": {"filters": [{"name": "x", "extensions": [4]}]}})",
       "filters extensions must be strings"},
  };
  for (const auto& [args, problem] : cases) {
    auto result = parse_open_dialog_options(json::parse(args));
    // Stops here because std::get below would throw if the parse had succeeded.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << args;
    EXPECT_EQ(std::get<std::string>(result),
              std::string("invalid args `options` for command `open`: ") + problem);
  }
}

TEST(OpenDialogOptions, ExtensionPatternsMatchAnyLetterCase) {
  EXPECT_EQ(extension_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(extension_pattern("VBO"), "*.[vV][bB][oO]");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  // A lone "*" is the exception to the escaping below: treated like other text it would become
  // "*.[*]" and match only names ending in ".*".
  EXPECT_EQ(extension_pattern("*"), "*");
  // Glob characters are wrapped in brackets so they match themselves: "*" gives "[*]", "[" gives
  // "[[]" and "]" gives "[]]".
  EXPECT_EQ(extension_pattern("a*?[b]"), "*.[aA][*][?][[][bB][]]");
}

TEST(OpenDialogOptions, AnswerIsNullAPathOrAList) {
  // No pick answers null in both modes, not an empty list.
  EXPECT_EQ(open_dialog_answer({}, false), json(nullptr));
  EXPECT_EQ(open_dialog_answer({}, true), json(nullptr));
  EXPECT_EQ(open_dialog_answer({"/d/a.vbo"}, false), json("/d/a.vbo"));
  EXPECT_EQ(open_dialog_answer({"/d/a.vbo", "/d/b.vbo"}, true), json({"/d/a.vbo", "/d/b.vbo"}));
  // With multiple set, one pick is still a list. json::array says so explicitly, since braces
  // around a single string can be taken for the string itself.
  EXPECT_EQ(open_dialog_answer({"/d/a.vbo"}, true), json::array({"/d/a.vbo"}));
  // A lone 0xE9 byte is not valid UTF-8 and nlohmann::json throws when it dumps such a string, so
  // the byte is replaced by U+FFFD.
  EXPECT_EQ(open_dialog_answer({"/d/caf\xe9.xrk"}, false), json("/d/caf\uFFFD.xrk"));
  EXPECT_EQ(open_dialog_answer({"/d/caf\xe9.xrk", "/d/b\xc3\xa9.vbo"}, true),
            json({"/d/caf\uFFFD.xrk", "/d/b\u00e9.vbo"}));
}

TEST(OpenDialogOptions, PicksWhoseNamesAreNotUtf8AreRefusedWithTheirName) {
  EXPECT_EQ(unpassable_pick_text({}), std::nullopt);
  EXPECT_EQ(unpassable_pick_text({"/d/caf\xc3\xa9.xrk", "/d/b.xrk"}), std::nullopt);
  // One bad name among good ones is enough for a refusal, and the text shows that name. The path
  // need not exist.
  EXPECT_EQ(unpassable_pick_text({"/d/a.xrk", "/nonexistent/caf\xe9.xrk"}),
            "the name of the picked file is not valid UTF-8, so the program cannot open it: "
            "/nonexistent/caf\uFFFD.xrk (rename it and pick it again)");
}

TEST(DialogPlugin, WithoutADisplayItRefusesAndPicksNothing) {
  testing::TestShellServices services("/nonexistent");
  auto plugin = make_dialog_plugin();
  plugin->setup(services);
  auto o = testing::call_plugin(*plugin, "open", {{"options", {{"directory", true}}}});
  EXPECT_FALSE(o.resolved);
  EXPECT_EQ(o.text, "the open dialog cannot be shown: there is no display");
  EXPECT_EQ(testing::call_plugin(*plugin, "save", json::object()).text, "command dialog|save not found");
  // The title's type is reported rather than the lack of a display, so the arguments are checked
  // first.
  EXPECT_EQ(testing::call_plugin(*plugin, "open", {{"options", {{"title", 5}}}}).text,
            "invalid args `options` for command `open`: title must be a string");
  EXPECT_TRUE(services.picked_files().empty() && services.picked_folders().empty());
}

}  // namespace
}  // namespace pacewise::shell
