// The updater plugin against a real HTTPS feed on loopback, with packages signed by the
// minisign tool: what installs, and what is refused with the program file left as it was.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <mutex>

#include "shell/plugins/base64.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/temp_folder.h"
#include "shell/plugins/tests/test_shell_services.h"
#include "shell/plugins/tests/update_test_support.h"

namespace pacewise::shell {
namespace {

using testing::read_file;
using testing::write_file;

// The two texts differ, so reading the program file back tells whether an update was installed or
// the old program was kept.
constexpr const char* kOldProgram = "#!/bin/sh\necho old program\n";
constexpr const char* kNewProgram = "#!/bin/sh\necho new program 0.3.0\n";

// Stands in for the shell and keeps what the plugin emits. The plugin emits from its worker while
// the test reads from its own thread, so both sides take the mutex.
class RecordingServices final : public testing::TestShellServices {
 public:
  using TestShellServices::TestShellServices;
  // The installed version that offers are compared with. Its patch number has two digits, so
  // comparing versions as text would rank 0.2.9 above it and fail the check test.
  std::string app_version() const override { return "0.2.23"; }
  void emit_to_page(std::uint64_t channel, const nlohmann::json& message) override {
    std::lock_guard lock(mutex_);
    events_.push_back({{"channel", channel}, {"message", message}});
  }
  // Returns a copy made under the lock, so the caller can walk or erase events while the plugin
  // may still be adding others.
  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
};

// One shared world for the suite: key pairs, the certificate and the server are slow to make.
class UpdaterPluginTest : public ::testing::Test {
 protected:
  // The order matters: the folder comes first because the keys, the certificate and the site all
  // live in it, and the server comes last because it needs the site folder and the certificate
  // files.
  static void SetUpTestSuite() {
    world_ = new testing::TempFolder();
    const auto& root = world_->path();
    std::filesystem::create_directories(root / "site");
    key_ = new testing::MinisignKeyPair(testing::make_key_pair(root, "publisher"));
    other_key_ = new testing::MinisignKeyPair(testing::make_key_pair(root, "stranger"));
    auto [cert, private_key] = testing::make_certificate(root);
    cert_ = new std::filesystem::path(cert);
    server_ = new testing::HttpsFolderServer(root / "site", cert, private_key);
  }
  // Deletes in the reverse order of creation, so the server goes while its site folder and
  // certificate still exist.
  static void TearDownTestSuite() {
    delete server_;
    delete cert_;
    delete other_key_;
    delete key_;
    delete world_;
  }

  // Each test gets a fresh folder with the old program at mode 0755, so a later check of content
  // or mode cannot be satisfied by what another test left behind.
  void SetUp() override {
    install_dir_ = std::make_unique<testing::TempFolder>();
    program_ = install_dir_->path() / "pacewise";
    write_file(program_, kOldProgram);
    std::filesystem::permissions(program_, std::filesystem::perms(0755));
    services_ = std::make_unique<RecordingServices>(install_dir_->path() / "data");
  }

  // The site is shared by the whole suite and is not emptied between tests. File names are
  // therefore kept apart per test, and missing.json must stay unpublished because two tests rely
  // on its 404.
  static std::filesystem::path site() { return world_->path() / "site"; }

  // Publishes `package` as `name` with the signature text `signature` under the feed `feed_name`.
  static void publish(const std::string& feed_name, const std::string& name, const std::string& signature,
                      const std::string& version = "0.3.0") {
    // The signature goes in as Base64 of the whole signature file, line breaks included. The
    // platform key has to equal kPlatformKey, or read_feed reports that there is no package for
    // this platform.
    nlohmann::json feed = {
        {"version", version},
        {"notes", "Faster uploads"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", server_->url(name)}, {"signature", base64_encode(signature)}}}}}};
    write_file(site() / feed_name, feed.dump());
  }

  // A package signed by `key` in the chosen form; answers the signature file's text.
  static std::string signed_package(const std::string& name, const std::string& content,
                                    const testing::MinisignKeyPair& key, bool legacy = false) {
    // The package must be on disk before signing, because the tool signs the file rather than the
    // string. A test that wants a mismatch overwrites the file after this call.
    write_file(site() / name, content);
    return read_file(testing::sign(key, site() / name, legacy));
  }

  // Builds a plugin with a resource table of its own, so an offer's rid is good only for the
  // plugin that made it. setup has to run before the first call, since it copies the endpoint, key
  // and program path that the jobs read. The CA file lets the loopback server's certificate pass
  // the check.
  std::unique_ptr<Plugin> plugin_for(const std::string& feed_name, const std::string& pubkey) {
    UpdaterOptions options;
    options.endpoint = server_->url(feed_name);
    options.pubkey = pubkey;
    options.ca_file = cert_->string();
    options.program_file = program_;
    auto plugin = make_updater_plugin(std::make_shared<ResourceTable>(), options);
    plugin->setup(*services_);
    return plugin;
  }

  // Turns the plugin's asynchronous reply into a plain return value. handle only queues the work
  // for these commands, so the probe waits up to 30 seconds, and a missing answer throws, which
  // fails the test instead of hanging it.
  static testing::Outcome call(Plugin& plugin, const std::string& command,
                               nlohmann::json args = nlohmann::json::object()) {
    testing::ReplyProbe probe;
    plugin.handle(PluginCall{command, std::move(args), {}, probe.reply()});
    auto outcome = probe.wait(std::chrono::seconds(30));
    if (!outcome) throw std::runtime_error(command + " was never answered");
    return *outcome;
  }

  // check, then download_and_install with channel 7; answers the install's outcome.
  testing::Outcome check_and_install(Plugin& plugin) {
    // A failed check has no rid to pass on, so its own outcome is returned and the caller's
    // assertions show that text.
    auto offer = call(plugin, "check");
    EXPECT_TRUE(offer.resolved) << offer.text;
    if (!offer.resolved) return offer;
    return call(plugin, "download_and_install", {{"rid", offer.value()["rid"]}, {"onEvent", 7}});
  }

  // Lists what sits in the program's folder apart from the services' data folder, which makes a
  // leftover download visible. Directory order is unspecified, so a result with more than one name
  // must not be compared as an ordered list.
  std::vector<std::string> files_beside_program() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(install_dir_->path()))
      if (entry.path().filename() != "data") names.push_back(entry.path().filename().string());
    return names;
  }

  // Plain pointers give the suite hooks control over when these are made and destroyed, instead of
  // leaving it to static initialisation and destruction at program start and exit.
  static testing::TempFolder* world_;
  static testing::MinisignKeyPair* key_;
  static testing::MinisignKeyPair* other_key_;
  static std::filesystem::path* cert_;
  static testing::HttpsFolderServer* server_;

  // Members are destroyed in reverse order, so the services go before the folder that holds their
  // data.
  std::unique_ptr<testing::TempFolder> install_dir_;
  std::filesystem::path program_;
  std::unique_ptr<RecordingServices> services_;
};

testing::TempFolder* UpdaterPluginTest::world_ = nullptr;
testing::MinisignKeyPair* UpdaterPluginTest::key_ = nullptr;
testing::MinisignKeyPair* UpdaterPluginTest::other_key_ = nullptr;
std::filesystem::path* UpdaterPluginTest::cert_ = nullptr;
testing::HttpsFolderServer* UpdaterPluginTest::server_ = nullptr;

TEST_F(UpdaterPluginTest, CheckOffersANewerVersionWithItsNotesAndNothingForTheSameOrAnOlderOne) {
  const std::string sig = signed_package("offer.bin", kNewProgram, *key_);
  publish("newer.json", "offer.bin", sig, "0.3.0");
  // The plugin is a temporary that lives to the end of this full expression, which is after call
  // has received the answer.
  auto offer = call(*plugin_for("newer.json", key_->settings_text()), "check");
  ASSERT_TRUE(offer.resolved) << offer.text;
  EXPECT_EQ(offer.value()["currentVersion"], "0.2.23");
  EXPECT_EQ(offer.value()["version"], "0.3.0");
  EXPECT_EQ(offer.value()["body"], "Faster uploads");
  EXPECT_EQ(offer.value()["date"], "2026-12-01T10:00:00Z");
  EXPECT_TRUE(offer.value()["rid"].is_number_unsigned());

  // One case for each way of not being newer: equal; lower by number, since 9 < 23 although "9"
  // sorts after "2" as text; and a pre-release, which ranks below its own release.
  for (const char* version : {"0.2.23", "0.2.9", "0.2.23-rc.1"}) {
    publish("same.json", "offer.bin", sig, version);
    auto none = call(*plugin_for("same.json", key_->settings_text()), "check");
    ASSERT_TRUE(none.resolved) << none.text;
    // Having no update is a success with JSON null, not a rejection, so the page can tell it from
    // a failed check.
    EXPECT_EQ(none.text, "null") << version;
  }
}

TEST_F(UpdaterPluginTest, CheckFailuresCarryAClearText) {
  // Text that is not JSON at all gets the same message as JSON of another type, because the parser
  // is told not to throw and its discarded result is not an object.
  write_file(site() / "broken.json", "{not json");
  auto broken = call(*plugin_for("broken.json", key_->settings_text()), "check");
  EXPECT_FALSE(broken.resolved);
  EXPECT_EQ(broken.text, "Update check failed: the update feed is not a JSON object");

  auto missing = call(*plugin_for("missing.json", key_->settings_text()), "check");
  EXPECT_FALSE(missing.resolved);
  // The message also holds the feed's address on the test server, so just the fixed part is
  // searched for.
  EXPECT_NE(missing.text.find("answered HTTP 404"), std::string::npos) << missing.text;

  // The feed is asked over HTTPS only.
  UpdaterOptions plain;
  // Nothing has to listen on this port: libcurl refuses the http scheme before it connects. That
  // also makes the address in the expected text a constant.
  plain.endpoint = "http://127.0.0.1:9/latest.json";
  plain.program_file = program_;
  auto plugin = make_updater_plugin(std::make_shared<ResourceTable>(), plain);
  plugin->setup(*services_);
  auto refused = call(*plugin, "check");
  EXPECT_FALSE(refused.resolved);
  // The comparison stops at "failed" because the rest of the message is libcurl's own wording.
  EXPECT_NE(refused.text.find("Update check failed: request to http://127.0.0.1:9/latest.json failed"),
            std::string::npos)
      << refused.text;
}

TEST_F(UpdaterPluginTest, APlaceholderFeedIsNeverAskedAndOffersNothing) {
  // The address answers 404: asked, it would fail the check.
  UpdaterOptions options;
  options.endpoint = server_->url("missing.json");
  options.ca_file = cert_->string();
  options.program_file = program_;
  // With this flag check answers null before it looks at the endpoint, so the 404 address set
  // above cannot turn the result into a rejection.
  options.feed_is_placeholder = true;
  auto plugin = make_updater_plugin(std::make_shared<ResourceTable>(), options);
  plugin->setup(*services_);
  auto checked = call(*plugin, "check");
  ASSERT_TRUE(checked.resolved) << checked.text;
  EXPECT_TRUE(checked.value().is_null());
}

TEST_F(UpdaterPluginTest, BothSignatureFormsInstallAtomicallyWithProgressEvents) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature (-l)" : "prehashed signature");
    // Puts the old program back for the second pass; otherwise the new content from the first pass
    // would satisfy the check even if nothing was installed.
    write_file(program_, kOldProgram);
    const std::string name = legacy ? "legacy.bin" : "prehashed.bin";
    const std::string sig = signed_package(name, kNewProgram, *key_, legacy);
    // Cuts out the text between the first and second line break. In "c\nSIG\nt\n" the breaks are
    // at 1 and 5, so it takes 5 - 1 - 1 = 3 characters from position 2, which is "SIG".
    const auto second_line =
        sig.substr(sig.find('\n') + 1, sig.find('\n', sig.find('\n') + 1) - sig.find('\n') - 1);
    // A minisign signature starts with two algorithm letters: "Ed" signs the file itself, "ED"
    // signs its hash. Checking them proves that the two passes really cover different forms.
    EXPECT_EQ(base64_decode(second_line)->substr(0, 2), legacy ? "Ed" : "ED") << "the form the tool made";
    publish(name + ".json", name, sig);
    auto plugin = plugin_for(name + ".json", key_->settings_text());
    // Both passes record into the same services object, so the events of the earlier pass are
    // counted here and dropped below.
    const auto events_before = services_->events().size();
    auto installed = check_and_install(*plugin);
    ASSERT_TRUE(installed.resolved) << installed.text;
    EXPECT_EQ(read_file(program_), kNewProgram);
    // The download file starts at 0600, so 0755 here shows that replace copied the mode of the
    // program it replaced.
    EXPECT_EQ(std::filesystem::status(program_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));
    EXPECT_EQ(files_beside_program(), std::vector<std::string>{"pacewise"}) << "no download file is left";

    auto events = services_->events();
    events.erase(events.begin(), events.begin() + long(events_before));
    // Started, at least one Progress and Finished make three. The number of Progress events
    // depends on how the transfer is cut up.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["channel"], 7);
    EXPECT_EQ(events.front()["message"]["event"], "Started");
    EXPECT_EQ(events.front()["message"]["data"]["contentLength"], std::string(kNewProgram).size());
    std::size_t received = 0;
    // Walks the events between the first and the last and sums their sizes. The new program has 33
    // bytes, so one chunk of 33 or chunks of 20 and 13 both pass.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["message"]["event"], "Progress");
      received += events[i]["message"]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, std::string(kNewProgram).size());
    EXPECT_EQ(events.back()["message"], nlohmann::json({{"event", "Finished"}}));
  }
}

// What a tampering does to the published files: the package, or the signature file's text.
struct Tampering {
  const char* name;
  // Changes the package or signature after signing. Null means that both stay as they are but were
  // signed with the other key pair.
  std::function<void(std::string& package, std::string& signature)> apply;
  const char* expected_reason;
};

std::string flip_base64_line(const std::string& signature, std::size_t line_index) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < signature.size()) {
    auto end = signature.find('\n', start);
    // For a last line without a break, end is npos and the count is larger than what is left, so
    // substr takes the rest.
    lines.push_back(signature.substr(start, end - start));
    start = end == std::string::npos ? signature.size() : end + 1;
  }
  auto bytes = *base64_decode(lines[line_index]);
  bytes[bytes.size() - 5] ^= 0x01;
  lines[line_index] = base64_encode(bytes);
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(UpdaterPluginTest, TamperedOrForeignUpdatesAreRefusedAndNothingIsReplaced) {
  const std::vector<Tampering> cases = {
      {"tampered package", [](std::string& package, std::string&) { package += "echo injected\n"; },
       "the update's signature does not match the downloaded file"},
      {"tampered signature", [](std::string&, std::string& sig) { sig = flip_base64_line(sig, 1); },
       "the update's signature does not match the downloaded file"},
      {"tampered trusted comment",
       [](std::string&, std::string& sig) {
         // Both texts are 11 characters, so the length of the comment stays the same. If the
         // tool's comment lacked this text, replace would throw on the npos position and the test
         // would fail rather than pass without tampering.
         const auto at = sig.find("file:update");
         sig.replace(at, 11, "file:other!");
       },
       "the update's trusted comment does not match its global signature"},
      {"tampered global signature", [](std::string&, std::string& sig) { sig = flip_base64_line(sig, 3); },
       "the update's trusted comment does not match its global signature"},
      {"wrong key id", nullptr, "not with the trusted key"},
      {"not a signature", [](std::string&, std::string& sig) { sig = "hello\n"; },
       "the update signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool foreign = c.apply == nullptr;
    std::string package = kNewProgram;
    // Signing comes before the tampering, so the signature belongs to the untouched package. The
    // package is then written again below in its changed form.
    std::string sig = signed_package("t.bin", package, foreign ? *other_key_ : *key_);
    if (c.apply) c.apply(package, sig);
    write_file(site() / "t.bin", package);
    publish("t.json", "t.bin", sig);
    auto outcome = check_and_install(*plugin_for("t.json", key_->settings_text()));
    EXPECT_FALSE(outcome.resolved);
    // rfind with position 0 can match only at the start, so this checks the prefix of the message.
    EXPECT_EQ(outcome.text.rfind("Update refused: ", 0), 0u) << outcome.text;
    EXPECT_NE(outcome.text.find(c.expected_reason), std::string::npos) << outcome.text;
    EXPECT_NE(outcome.text.find("; nothing was installed"), std::string::npos) << outcome.text;
    EXPECT_EQ(read_file(program_), kOldProgram);
    EXPECT_EQ(files_beside_program(), std::vector<std::string>{"pacewise"}) << "the refused download is gone";
  }
}

TEST_F(UpdaterPluginTest, AKeyThatIsNoMinisignKeyRefusesEveryUpdate) {
  publish("k.json", "k.bin", signed_package("k.bin", kNewProgram, *key_));
  // The setting is valid Base64 and has a key file's two lines, but the second is no key. The
  // plugin parses the key before it downloads, so the refusal comes before the package is fetched.
  auto outcome = check_and_install(*plugin_for("k.json", base64_encode("untrusted comment: x\nnot a key\n")));
  EXPECT_FALSE(outcome.resolved);
  EXPECT_EQ(outcome.text,
            "Update refused: the update key is not a minisign Ed25519 public key; nothing was installed");
  EXPECT_EQ(read_file(program_), kOldProgram);
}

TEST_F(UpdaterPluginTest, DownloadVerifiesFirstAndInstallThenReplaces) {
  publish("d.json", "d.bin", signed_package("d.bin", kNewProgram, *key_));
  auto plugin = plugin_for("d.json", key_->settings_text());
  auto offer = call(*plugin, "check");
  ASSERT_TRUE(offer.resolved) << offer.text;
  const auto rid = offer.value()["rid"];
  // The refused install does not use up the offer: the same rid serves for the download and the
  // install that follow.
  auto early = call(*plugin, "install", {{"rid", rid}});
  EXPECT_EQ(early.text, "Update not downloaded yet: download it before installing");

  auto downloaded = call(*plugin, "download", {{"rid", rid}});
  ASSERT_TRUE(downloaded.resolved) << downloaded.text;
  EXPECT_EQ(read_file(program_), kOldProgram);
  // Until it is installed the package is the user's alone and cannot be run.
  const auto files = files_beside_program();
  // The program and the waiting package. Their order is unspecified, so the loop picks out the
  // package by name.
  ASSERT_EQ(files.size(), 2u);
  for (const auto& name : files) {
    if (name == "pacewise") continue;
    struct stat st {};
    ASSERT_EQ(stat((install_dir_->path() / name).c_str(), &st), 0);
    // The mask keeps the setuid, setgid and sticky bits as well, so none of them may be set
    // either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  // The verified package is held by the offer inside this plugin, so install must go to the same
  // plugin with the same rid.
  auto installed = call(*plugin, "install", {{"rid", rid}});
  ASSERT_TRUE(installed.resolved) << installed.text;
  EXPECT_EQ(read_file(program_), kNewProgram);
  EXPECT_EQ(files_beside_program(), std::vector<std::string>{"pacewise"});

  // An unknown id is turned down before a job is queued, so nothing is downloaded for it.
  auto unknown = call(*plugin, "download_and_install", {{"rid", 999}});
  EXPECT_EQ(unknown.text, "update 999 not found");
}

TEST(ResourcesPlugin, ClosesWhatThePageHeldOnce) {
  // The test keeps the table that the plugin uses, so it can register a resource directly, without
  // a plugin that would make one.
  auto table = std::make_shared<ResourceTable>();
  const auto rid = table->add(std::make_shared<Resource>());
  auto plugin = make_resources_plugin(table);
  EXPECT_TRUE(testing::call_plugin(*plugin, "close", {{"rid", rid}}).resolved);
  // The first close removed the entry, so a repeat is reported as an error rather than passed
  // over.
  auto again = testing::call_plugin(*plugin, "close", {{"rid", rid}});
  EXPECT_EQ(again.text, "resource " + std::to_string(rid) + " not found");
}

}  // namespace
}  // namespace pacewise::shell
