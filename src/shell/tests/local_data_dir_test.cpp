/*
 * Checks where the data and cache folders resolve, how the private folder is created, and how
 * AppShellServices answers scope questions. The fixture points HOME at a temporary folder, so the
 * expected paths are built from root_. The environment is shared by the whole process: three
 * variables are recorded before a test changes them and put back afterwards, which keeps one test
 * from steering the next.
 */
#include "shell/local_data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "config/app_context.h"
#include "shell/app_services.h"
#include "testing/temp_folder.h"

namespace pacewise::shell {
namespace {

class TempEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<pacewise::testing::TempFolder>("pacewise-dirs");
    root_ = folder_->path();
    std::filesystem::create_directories(root_ / "home");
    // Saving has to precede the setenv below, or TearDown would restore the temporary HOME. The
    // XDG variables keep their outside values here, so a test that needs them absent unsets them
    // itself.
    save("HOME");
    save("XDG_DATA_HOME");
    save("XDG_CACHE_HOME");
    ::setenv("HOME", (root_ / "home").c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    folder_.reset();
  }
  void save(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // The value is copied because a later setenv may invalidate getenv's pointer; nullopt keeps
    // "unset" apart from "set but empty".
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::unique_ptr<pacewise::testing::TempFolder> folder_;
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(TempEnv, DataFolderFollowsXdgDataHomeElseTheHomeDefault) {
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(local_data_dir_for("com.brenvo.pacewise"), root_ / "home/.local/share/com.brenvo.pacewise");
  ::setenv("XDG_DATA_HOME", "relative/not/used", 1);
  // A relative value is ignored and gives the same answer as an unset one.
  EXPECT_EQ(local_data_dir_for("com.brenvo.pacewise"), root_ / "home/.local/share/com.brenvo.pacewise");
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  EXPECT_EQ(local_data_dir_for("com.brenvo.pacewise"), root_ / "data/com.brenvo.pacewise");
  ::unsetenv("XDG_CACHE_HOME");
  // XDG_DATA_HOME still names root_/data here, so this also shows that the cache folder does not
  // follow it.
  EXPECT_EQ(cache_dir_for("com.brenvo.pacewise"), root_ / "home/.cache/com.brenvo.pacewise");
}

TEST_F(TempEnv, NewFolderIsPrivateAndAnExistingOneIsKept) {
  // Neither "data" nor "deeper" exists yet, so the parents must be created too.
  auto folder = root_ / "data" / "deeper" / "com.brenvo.pacewise";
  create_private_folder(folder);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::ofstream(folder / ".cookies") << "kept";
  create_private_folder(folder);
  EXPECT_TRUE(std::filesystem::exists(folder / ".cookies"));
}

TEST_F(TempEnv, AFileInTheWayIsAClearError) {
  std::ofstream(root_ / "data") << "not a folder";
  try {
    create_private_folder(root_ / "data" / "com.brenvo.pacewise");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // The message must name the whole requested path, although the obstacle is its parent "data".
    EXPECT_NE(std::string(e.what()).find((root_ / "data" / "com.brenvo.pacewise").string()),
              std::string::npos)
        << e.what();
  }
  std::ofstream(root_ / "plain") << "file";
  EXPECT_THROW(create_private_folder(root_ / "plain"), std::runtime_error);
}

TEST_F(TempEnv, ServicesCheckScopesAgainstTheHomeFolderAndPicks) {
  config::AppContext context = config::app_context({});
  std::vector<std::function<void()>> posted;
  AppShellServices services(context, root_ / "data",
                            [&](std::function<void()> job) { posted.push_back(job); });
  const auto fs_scope = context.grants.plugin_scopes.at("fs");
  const std::string home = (root_ / "home").string();
  EXPECT_TRUE(services.fs_allows(home + "/sessions/a.vbo", {fs_scope}));
  EXPECT_FALSE(services.fs_allows("/etc/passwd", {fs_scope}));
  EXPECT_TRUE(services.asset_allows(home + "/v/a.mp4"));
  EXPECT_FALSE(services.asset_allows("/srv/v/a.mp4"));
  // The pick reaches nested files for assets, but only direct children for fs: /srv/v/a.mp4 passes
  // and /srv/v/day1/a.mp4 does not.
  services.add_picked_folder("/srv/v");
  EXPECT_TRUE(services.asset_allows("/srv/v/day1/a.mp4"));
  EXPECT_TRUE(services.fs_allows("/srv/v/a.mp4", {fs_scope}));
  EXPECT_FALSE(services.fs_allows("/srv/v/day1/a.mp4", {fs_scope}));

  const auto http_scope = context.grants.command_scopes.at(1);
  EXPECT_TRUE(services.http_allows("https://api.example:8443/x", {http_scope}));
  EXPECT_FALSE(services.http_allows("file:///etc/passwd", {http_scope}));

  EXPECT_EQ(services.plugin_settings("shell"), nlohmann::json({{"open", true}}));
  EXPECT_TRUE(services.plugin_settings("nosuch").is_null());
  EXPECT_EQ(services.app_version(), "0.2.23");
  EXPECT_EQ(services.local_data_dir(), root_ / "data");
  // The callback only stores the job, so a count of one shows it was handed over once.
  services.run_on_main([] {});
  EXPECT_EQ(posted.size(), 1u);
}

}  // namespace
}  // namespace pacewise::shell
