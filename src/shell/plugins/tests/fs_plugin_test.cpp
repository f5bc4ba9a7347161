/*
 * Runs the file plugin's commands on a real temporary tree and compares the exact answers and
 * error texts. The fixture allows one folder, home_, and keeps a sibling, outside_, beyond the
 * scope. The tests go from plain answers to the boundary: paths with "..", links that lead out,
 * special files, oversized files and a picked file. The services object records the paths given to
 * the scope check, so tests can also tell whether a call got that far.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "shell/plugins/base64.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/temp_folder.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call_plugin;
using testing::Outcome;

// Builds the same small tree anew for each test: a file, an empty file, a nested folder, a good
// link and a dangling one inside home_, and one file in outside_.
class FsPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = temp_.path() / "home";
    outside_ = temp_.path() / "outside";
    fs::create_directories(home_ / "sessions" / "deeper");
    fs::create_directories(outside_);
    // The length is given because the content holds a NUL: 8 letters and spaces, the NUL and 0xff
    // make 10 bytes. Without it the string would end after "lap data".
    write(home_ / "sessions" / "run.vbo", std::string("lap data\0\xff", 10));
    write(home_ / "empty.txt", "");
    write(outside_ / "secret.txt", "not yours");
    fs::create_symlink(home_ / "sessions" / "run.vbo", home_ / "link.vbo");
    // The target is never created, so this link exists as an entry but leads nowhere.
    fs::create_symlink(home_ / "nowhere", home_ / "dangling");
    services_.allow_fs_root(home_);
    plugin_->setup(services_);
  }
  static void write(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
  }
  Outcome call(const std::string& command, const fs::path& path) {
    return call_plugin(*plugin_, command, {{"path", path.string()}});
  }

  // Comes first because the initializer of services_ uses its path, and so that the folder is
  // removed after the plugin and the services are gone.
  testing::TempFolder temp_;
  fs::path home_, outside_;
  testing::TestShellServices services_{temp_.path() / "data"};
  std::unique_ptr<Plugin> plugin_ = make_fs_plugin();
};

TEST_F(FsPluginTest, ExistsInsideTheScope) {
  // The answer is about what a link leads to: link.vbo gives true and dangling gives false. A path
  // below a regular file is a plain false too, not an error.
  const std::pair<fs::path, bool> cases[] = {
      {home_ / "sessions" / "run.vbo", true},
      {home_ / "sessions", true},
      {home_ / "link.vbo", true},
      {home_ / "dangling", false},
      {home_ / "missing.vbo", false},
      {home_ / "empty.txt" / "under-a-file", false},
  };
  for (const auto& [path, expected] : cases) {
    Outcome o = call("exists", path);
    ASSERT_TRUE(o.resolved) << path << ": " << o.text;
    EXPECT_EQ(o.value(), expected) << path;
  }
}

TEST_F(FsPluginTest, ReadsFilesAsBase64) {
  Outcome o = call("read_file", home_ / "sessions" / "run.vbo");
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(base64_decode(o.value().get<std::string>()), std::string("lap data\0\xff", 10));
  // An empty file is a success with an empty string, distinct from the rejection of a missing one.
  EXPECT_EQ(call("read_file", home_ / "empty.txt").value(), "");

  Outcome missing = call("read_file", home_ / "missing.vbo");
  EXPECT_FALSE(missing.resolved);
  EXPECT_EQ(missing.text,
            "read_file failed for " + (home_ / "missing.vbo").string() + ": No such file or directory");
  Outcome folder = call("read_file", home_ / "sessions");
  EXPECT_EQ(folder.text, "read_file failed for " + (home_ / "sessions").string() + ": Is a directory");
}

TEST_F(FsPluginTest, ListsAFolderSortedWithEntryKinds) {
  Outcome o = call("read_dir", home_);
  ASSERT_TRUE(o.resolved) << o.text;
  // Entries are described without following links, so link.vbo is a link and not a file, though
  // "exists" and "read_file" follow it. The array order is compared, which fixes the sorting by
  // name.
  const json expected = json::parse(R"([
    {"name":"dangling","isDirectory":false,"isFile":false,"isSymlink":true},
    {"name":"empty.txt","isDirectory":false,"isFile":true,"isSymlink":false},
    {"name":"link.vbo","isDirectory":false,"isFile":false,"isSymlink":true},
    {"name":"sessions","isDirectory":true,"isFile":false,"isSymlink":false}])");
  EXPECT_EQ(o.value(), expected);

  Outcome not_a_folder = call("read_dir", home_ / "empty.txt");
  EXPECT_FALSE(not_a_folder.resolved);
  EXPECT_EQ(not_a_folder.text, "read_dir failed for " + (home_ / "empty.txt").string() + ": Not a directory");
}

// Linux names are bytes: a listing with names that are not UTF-8 still answers.
TEST_F(FsPluginTest, ListsNamesThatAreNotUtf8WithReplacementCharacters) {
  const fs::path folder = home_ / "latin1";
  fs::create_directories(folder);
  // The byte 0xe9 followed by a dot is not valid UTF-8, and JSON text must be UTF-8, so the raw
  // name could not be put in the answer.
  std::ofstream(folder / "caf\xe9.vbo") << "x";
  std::ofstream(folder / "run\x80\xff.vbo") << "x";
  Outcome o = call("read_dir", folder);
  ASSERT_TRUE(o.resolved) << o.text;
  std::vector<std::string> names;
  for (const auto& entry : o.value()) names.push_back(entry["name"].get<std::string>());
  // Each bad byte is replaced by itself: the two in the second name give two U+FFFD, not one for
  // the run.
  EXPECT_EQ(names, (std::vector<std::string>{"caf\uFFFD.vbo", "run\uFFFD\uFFFD.vbo"}));
}

TEST_F(FsPluginTest, OutsideTheScopeIsRefusedLikeAMissingFile) {
  // The third path starts with the allowed root as text, yet resolves to the secret file outside
  // it. Comparing prefixes before resolving ".." would let it through.
  const fs::path escapes[] = {
      outside_ / "secret.txt",
      outside_,
      home_ / ".." / "outside" / "secret.txt",
  };
  for (const auto& path : escapes) {
    const std::string shown = path.lexically_normal().string();
    for (std::string command : {"exists", "read_dir", "read_file"}) {
      Outcome o = call(command, path);
      // Here even "exists" rejects, where a missing path inside the scope resolves to false.
      EXPECT_FALSE(o.resolved) << command << " " << path;
      EXPECT_EQ(o.text, command + " failed for " + shown + ": No such file or directory");
    }
  }
  // What the check saw is the resolved path, never the one with "..".
  EXPECT_EQ(services_.fs_checks().back(), (outside_ / "secret.txt"));
}

// What a path leads to after its links is what the scope must allow, for every command; what is
// not a regular file is refused without being opened for reading, and a read is bounded.
TEST_F(FsPluginTest, FollowsTheVideoServersRulesForLinksSpecialFilesAndSize) {
  fs::create_symlink(outside_ / "secret.txt", home_ / "secret-link.txt");
  fs::create_symlink(outside_, home_ / "outside-link");
  fs::create_symlink("/dev/zero", home_ / "zero");
  // A link to itself: following it fails with too many levels instead of reaching a file.
  fs::create_symlink(home_ / "loop", home_ / "loop");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
  // plugin has to find out the type first.
  ASSERT_EQ(::mkfifo((home_ / "pipe.vbo").c_str(), 0600), 0);
  {
    std::ofstream(home_ / "huge.vbo");
    // One byte over the limit: 64 * 1048576 + 1 = 67108865.
    fs::resize_file(home_ / "huge.vbo", (64ull << 20) + 1);  // sparse: no disk is used
  }
  // Allowed so that the device is refused for its type. /dev/zero stays outside the scope, so the
  // link to it is refused as missing.
  services_.allow_fs_root("/dev/null");
  const std::string missing = "No such file or directory";
  // Each row holds either an expected answer or the reason of a refusal. A link that leads out of
  // the scope makes "exists" answer false, while reading or listing through it gives the same
  // reason as a missing file.
  struct Case {
    std::string command;
    fs::path path;
    std::optional<json> answer;  // else the reason of the refusal
    std::string reason;
  } cases[] = {
      {"read_file", home_ / "secret-link.txt", {}, missing},
      {"exists", home_ / "secret-link.txt", false, ""},
      {"read_dir", home_ / "outside-link", {}, missing},
      {"exists", home_ / "outside-link", false, ""},
      {"read_file", home_ / "outside-link" / "secret.txt", {}, missing},
      {"read_file", home_ / "zero", {}, missing},
      {"exists", home_ / "loop", false, ""},
      {"read_file", home_ / "loop", {}, "Too many levels of symbolic links"},
      {"exists", home_ / "pipe.vbo", true, ""},
      {"read_file", home_ / "pipe.vbo", {}, "it is a FIFO, not a regular file"},
      {"read_dir", home_ / "pipe.vbo", {}, "Not a directory"},
      {"read_file", "/dev/null", {}, "it is a device, not a regular file"},
      {"read_file",
       home_ / "huge.vbo",
       {},
       "the file is larger than 64 MiB, the most the program reads for the page at once"},
      {"exists", home_ / "huge.vbo", true, ""},
      {"read_file", home_ / "link.vbo", base64_encode(std::string("lap data\0\xff", 10)), ""},
  };
  for (const auto& c : cases) {
    Outcome o = call(c.command, c.path);
    if (c.answer) {
      ASSERT_TRUE(o.resolved) << c.command << " " << c.path << ": " << o.text;
      EXPECT_EQ(o.value(), *c.answer) << c.command << " " << c.path;
    } else {
      EXPECT_FALSE(o.resolved) << c.command << " " << c.path;
      // The message repeats the path as it was asked for, not the target of a link, so it does not
      // tell where the link leads.
      EXPECT_EQ(o.text, c.command + " failed for " + c.path.string() + ": " + c.reason);
    }
  }
  // The FIFO held nothing up: a later call is answered.
  EXPECT_EQ(call("exists", home_ / "sessions").value(), true);
}

TEST_F(FsPluginTest, APickedFileOutsideTheScopeCanBeRead) {
  // Adds this one file; the allowed root is still home_ alone.
  services_.add_picked_file(outside_ / "secret.txt");
  Outcome o = call("read_file", outside_ / "secret.txt");
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(base64_decode(o.value().get<std::string>()), "not yours");
}

TEST_F(FsPluginTest, RejectsRelativePathsAndBadArguments) {
  // The NUL and the 25 characters after it make 26. A C call would stop at the NUL and see the
  // allowed folder, while the full string leads elsewhere, so the two readings must not be allowed
  // to differ.
  const std::string with_nul = (home_ / "sessions").string() + std::string("\0/../../outside/secret.txt", 26);
  struct Case {
    std::string command;
    json args;
    std::string error;
  } cases[] = {
      {"read_file",
       {{"path", "sessions/run.vbo"}},
       "read_file failed for sessions/run.vbo: the path must be absolute"},
      {"exists", {{"path", with_nul}}, "exists failed: the path holds a NUL character"},
      {"exists", json::object(),
       "invalid args `path` for command `exists`: command exists missing required key path"},
      {"read_dir",
       {{"path", 5}},
       "invalid args `path` for command `read_dir`: invalid type: expected a string, found number"},
      {"write_file", {{"path", "/x"}}, "command fs|write_file not found"},
  };
  for (const auto& c : cases) {
    Outcome o = call_plugin(*plugin_, c.command, c.args);
    EXPECT_FALSE(o.resolved) << c.args.dump();
    EXPECT_EQ(o.text, c.error);
  }
  // All of these are turned down before the scope is asked.
  EXPECT_TRUE(services_.fs_checks().empty());
}

}  // namespace
}  // namespace pacewise::shell
