/*
 * Drives the HTTP plugin against small servers on the loopback address. A transfer takes three
 * steps: "fetch" checks a configuration and answers a request id, "fetch_send" answers the head
 * with a second id for the body, and "fetch_read_body" hands out that body until it says done. The
 * first fixture covers content, cancelling, failures, scope and cookies; the second uses limits of
 * one second with servers that stall or answer late. Held bodies live in a process-wide registry,
 * so a test that adds one releases its handle at the end.
 */
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>

#include <gtest/gtest.h>

#include "common/held_bodies.h"
#include "shell/plugins/base64.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/loopback_http_server.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/temp_folder.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

using nlohmann::json;
using testing::call_plugin;
using testing::LoopbackHttpServer;
using testing::Outcome;
using testing::ReplyProbe;
using testing::ResponseWriter;
using testing::SeenRequest;
using testing::TempFolder;
using testing::TestShellServices;

// A gate a server handler waits at until the test opens it.
class Gate {
 public:
  // Once open, the gate stays open, so a handler that arrives later passes at once.
  void open() {
    {
      std::lock_guard l(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // Returns false when the time runs out, which keeps a failed test from blocking a server thread
  // for good.
  bool wait(std::chrono::milliseconds ms = std::chrono::seconds(10)) {
    std::unique_lock l(m_);
    // The predicate covers an open() that came before the wait as well as spurious wakeups.
    return cv_.wait_for(l, ms, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Services and plugin sit behind pointers so that SetUp can be replaced and a test can swap or end
// the plugin. The plugin is declared last and destroyed first, since it was given a reference to
// the services.
class HttpPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_ = std::make_unique<TestShellServices>(temp_.path() / "data" / "com.brenvo.pacewise");
    plugin_ = make_http_plugin();
    plugin_->setup(*services_);
  }

  // Fills in each field with its neutral value, null or an empty list; tests then overwrite or add
  // the keys they are about.
  json config(const std::string& url, const std::string& method = "GET") {
    return json{{"method", method},
                {"url", url},
                {"headers", json::array()},
                {"data", nullptr},
                {"connectTimeout", nullptr}};
  }
  // Gives the request id that send() takes. A rejection is recorded as a test failure and gives 0,
  // so the caller still goes on.
  std::uint64_t fetch(const json& client_config) {
    Outcome o = call_plugin(*plugin_, "fetch", {{"clientConfig", client_config}});
    EXPECT_TRUE(o.resolved) << o.text;
    return o.resolved ? o.value().get<std::uint64_t>() : 0;
  }
  Outcome send(std::uint64_t rid) { return call_plugin(*plugin_, "fetch_send", {{"rid", rid}}); }
  // Goes through both steps up to the response head; its "rid" names the body, not the request. A
  // failure gives an empty object.
  json head_of(const std::string& url) {
    Outcome o = send(fetch(config(url)));
    EXPECT_TRUE(o.resolved) << o.text;
    return o.resolved ? o.value() : json::object();
  }
  // Reads the whole body; `chunks` counts the answers that carried data.
  std::string read_all(std::uint64_t body, int* chunks = nullptr) {
    std::string out;
    // Bounds the number of reads, so a body that never reports its end fails the test instead of
    // hanging it.
    for (int guard = 0; guard < 100000; ++guard) {
      Outcome o = call_plugin(*plugin_, "fetch_read_body", {{"rid", body}});
      if (!o.resolved) {
        ADD_FAILURE() << o.text;
        return out;
      }
      json v = o.value();
      auto bytes = base64_decode(v["data"].get<std::string>());
      EXPECT_TRUE(bytes);
      // The end is an answer of its own with empty data, and an answer before it must carry at
      // least one byte. An empty body is thus a single done answer.
      if (v["done"].get<bool>()) {
        EXPECT_TRUE(bytes->empty());
        return out;
      }
      EXPECT_FALSE(bytes->empty());
      if (chunks) ++*chunks;
      out += *bytes;
    }
    ADD_FAILURE() << "body never ended";
    return out;
  }

  TempFolder temp_;
  std::unique_ptr<TestShellServices> services_;
  std::unique_ptr<Plugin> plugin_;
};

TEST_F(HttpPluginTest, SetUpCreatesTheLocalDataFolderAndAPrivateCookieFile) {
  const auto cookies = services_->local_data_dir() / ".cookies";
  ASSERT_TRUE(std::filesystem::is_regular_file(cookies));
  struct stat st {};
  ASSERT_EQ(::stat(cookies.c_str(), &st), 0);
  // The mask picks the bits of group and others; the owner's bits are left open.
  EXPECT_EQ(st.st_mode & 0077, 0u);
  ASSERT_EQ(::stat(services_->local_data_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder the plugin makes is the user's alone";
}

TEST_F(HttpPluginTest, SetUpFailsWhenTheFolderCannotBeMade) {
  // A regular file where a parent folder is needed makes creating the data folder impossible.
  std::ofstream(temp_.path() / "a-file") << "x";
  TestShellServices blocked(temp_.path() / "a-file" / "com.brenvo.pacewise");
  auto plugin = make_http_plugin();
  EXPECT_THROW(plugin->setup(blocked), std::runtime_error);

  // Here the data folder is fine, but a folder already has the name of the cookie file, so the
  // file cannot be opened for writing.
  std::filesystem::create_directories(temp_.path() / "cookie-is-folder" / ".cookies");
  TestShellServices folder_in_the_way(temp_.path() / "cookie-is-folder");
  EXPECT_THROW(make_http_plugin()->setup(folder_in_the_way), std::runtime_error);
}

TEST_F(HttpPluginTest, AnswersStatusHeadersUrlAndBody) {
  LoopbackHttpServer server([](const SeenRequest&, ResponseWriter& w) {
    w.respond(201, "Made It", {{"X-Kind", "one"}, {"X-Kind", "two"}, {"Content-Type", "text/plain"}},
              "hello body");
  });
  const auto url = server.url("/sessions?page=2");
  json head = head_of(url);
  EXPECT_EQ(head["status"], 201);
  EXPECT_EQ(head["statusText"], "Made It");
  EXPECT_EQ(head["url"], url);
  std::vector<std::string> kinds;
  // Headers are a list of pairs, not an object, so the repeated X-Kind keeps both values in the
  // order they were sent.
  for (const auto& h : head["headers"])
    if (h[0] == "X-Kind") kinds.push_back(h[1]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(read_all(head["rid"].get<std::uint64_t>()), "hello body");
  // The scope check saw the full address with its query, and saw it once.
  EXPECT_EQ(services_->http_checks(), std::vector<std::string>{url});
}

// Servers send header bytes that are not UTF-8 (Latin-1 file names) and fold lines: the head
// still reaches the page, the bytes it cannot carry as U+FFFD.
TEST_F(HttpPluginTest, AHeadWithBytesThatAreNotUtf8StillAnswers) {
  LoopbackHttpServer server([](const SeenRequest&, ResponseWriter& w) {
    // Written raw to control every byte of the head. 0xe8 and 0xe9 are no valid UTF-8 where they
    // stand, whereas the three bytes of X-Euro are and must pass unchanged.
    w.write(
        "HTTP/1.1 200 Tr\xe8s bien\r\n"
        "Content-Disposition: attachment; filename=\"r\xe9sum\xe9.txt\"\r\n"
        "X-Folded: first\r\n"
        "  second\r\n"
        "X-Empty:\r\n"
        "\t\r\n"
        "X-Euro: \xe2\x82\xac\r\n"
        "Content-Length: 2\r\nConnection: close\r\n\r\nok");
  });
  json head = head_of(server.url("/export"));
  EXPECT_EQ(head["statusText"], "Tr\uFFFDs bien");
  std::map<std::string, std::string> values;
  for (const auto& h : head["headers"]) values[h[0].get<std::string>()] = h[1].get<std::string>();
  EXPECT_EQ(values["Content-Disposition"], "attachment; filename=\"r\uFFFDsum\uFFFD.txt\"");
  // The line break and the indentation of the folded line become one space.
  EXPECT_EQ(values["X-Folded"], "first second");
  EXPECT_EQ(values["X-Empty"], "");  // a blank folded line adds nothing
  EXPECT_EQ(values["X-Euro"], "\u20AC");
  EXPECT_EQ(read_all(head["rid"].get<std::uint64_t>()), "ok");
}

TEST_F(HttpPluginTest, SendsMethodHeadersAndBinaryBody) {
  LoopbackHttpServer server(
      [](const SeenRequest&, ResponseWriter& w) { w.respond(204, "No Content", {}, ""); });
  // The length of 12 counts 3 raw bytes, 7 for the JSON and 2 for the line break; the leading NUL
  // would otherwise leave the string empty.
  const std::string payload("\x00\x01\xff{\"a\":1}\r\n", 12);
  // Lower case on purpose: the server must see "PUT".
  json c = config(server.url("/telemetry/upload"), "put");
  // The header with an empty value must still go out. libcurl takes a plain "Name:" as a request
  // to leave the header out, so this case needs its own form.
  c["headers"] = json::array({json::array({"Authorization", "Bearer abc"}), json::array({"X-Empty", ""})});
  c["data"] = base64_encode(payload);
  json head = send(fetch(c)).value();
  EXPECT_EQ(head["status"], 204);
  EXPECT_EQ(head["statusText"], "No Content");
  EXPECT_EQ(read_all(head["rid"].get<std::uint64_t>()), "");

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].target, "/telemetry/upload");
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer abc");
  EXPECT_TRUE(seen[0].has_header("X-Empty"));
  EXPECT_FALSE(seen[0].has_header("Content-Type")) << "no content type the page did not set";
  EXPECT_FALSE(seen[0].has_header("Expect"));
  EXPECT_EQ(seen[0].body, payload);
}

// A held body of `size` bytes that it hands out in small, uneven pieces.
class PatternBody final : public HeldBody {
 public:
  explicit PatternBody(std::size_t size) : size_(size) {}
  std::uint64_t size() const override { return size_; }
  const char* content_type() const override { return "application/json"; }
  std::unique_ptr<BodyReader> open() const override {
    // The position belongs to the reader, not to the body, so each open() starts again from the
    // first byte.
    struct Reader final : BodyReader {
      std::size_t at = 0, size = 0;
      std::size_t read(char* out, std::size_t capacity) override {
        // Takes the least of the room offered, the bytes left and 1000. A body of 5000 bytes comes
        // in at least five pieces; after that the rest is 0, and a read of 0 bytes is the end.
        const std::size_t n = std::min({capacity, size - at, std::size_t{1000}});
        for (std::size_t i = 0; i < n; ++i) out[i] = byte_at(at + i);
        at += n;
        return n;
      }
    };
    auto reader = std::make_unique<Reader>();
    reader->size = size_;
    return reader;
  }
  // The product alone repeats every 256 bytes, since 256 * 131 is a multiple of 256. Adding i /
  // 997 shifts the pattern every 997 bytes, so a lost or swapped piece is likely to show.
  static char byte_at(std::size_t i) { return static_cast<char>((i * 131 + i / 997) & 0xff); }
  std::string all() const {
    std::string out(size_, '\0');
    for (std::size_t i = 0; i < size_; ++i) out[i] = byte_at(i);
    return out;
  }

 private:
  std::size_t size_;
};

TEST_F(HttpPluginTest, StreamsAHeldBodyByItsHandleAndTellsItsProgress) {
  LoopbackHttpServer server([](const SeenRequest&, ResponseWriter& w) {
    w.respond(201, "Created", {{"Content-Type", "application/json"}}, R"({"session_id":"s1"})");
  });
  // The odd 17 bytes keep the size from being a multiple of the reader's 1000 bytes or of a power
  // of two, so the last piece is a partial one.
  auto body = std::make_shared<PatternBody>(3 * 1024 * 1024 + 17);
  const std::uint64_t handle = HeldBodies::instance().hold(body);
  json c = config(server.url("/telemetry/upload-parsed?name=a"), "POST");
  c["headers"] = json::array({json::array({"Content-Type", "application/json"})});
  c["heldBody"] = handle;
  // The number of the channel on which the progress messages are expected below.
  c["onProgress"] = 7;
  json head = send(fetch(c)).value();
  EXPECT_EQ(head["status"], 201);
  EXPECT_EQ(read_all(head["rid"].get<std::uint64_t>()), R"({"session_id":"s1"})");

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  // The size is known beforehand, so the upload states it and does not use chunked encoding.
  EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(body->size()));
  EXPECT_FALSE(seen[0].has_header("Transfer-Encoding"));
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
  EXPECT_TRUE(seen[0].body == body->all()) << "the body differs";

  // Progress goes to the page's channel, rising, at most about a hundred times, ending whole.
  const auto emitted = services_->emitted();
  ASSERT_FALSE(emitted.empty());
  EXPECT_LE(emitted.size(), 102u);
  std::uint64_t last = 0;
  for (const auto& [channel, message] : emitted) {
    EXPECT_EQ(channel, 7u);
    EXPECT_EQ(message["total"], body->size());
    // Strictly greater, starting from 0: a message with nothing sent or one that repeats a number
    // fails.
    EXPECT_GT(message["sent"].get<std::uint64_t>(), last);
    last = message["sent"].get<std::uint64_t>();
  }
  EXPECT_EQ(last, body->size());
  HeldBodies::instance().release(handle);
}

// A held body that is still being made until the test says it is there.
class LateBody final : public HeldBody {
 public:
  // The size is not known until the body is made, so asking for it early is a failure, just as
  // opening early is.
  std::uint64_t size() const override {
    EXPECT_TRUE(there) << "size asked before the body was there";
    return inner.size();
  }
  const char* content_type() const override { return "application/json"; }
  std::unique_ptr<BodyReader> open() const override {
    EXPECT_TRUE(there) << "opened before the body was there";
    return inner.open();
  }
  bool ready() const override { return there; }
  // Atomic because the test thread sets it while the plugin may be asking from another.
  std::atomic<bool> there{false};
  PatternBody inner{5000};
};

TEST_F(HttpPluginTest, ATransferWaitsForAHeldBodyThatIsStillBeingMade) {
  LoopbackHttpServer server(
      [](const SeenRequest&, ResponseWriter& w) { w.respond(201, "Created", {}, "{}"); });
  auto body = std::make_shared<LateBody>();
  const std::uint64_t handle = HeldBodies::instance().hold(body);
  json c = config(server.url("/telemetry/upload-parsed"), "POST");
  c["heldBody"] = handle;
  const std::uint64_t rid = fetch(c);
  // send() blocks until the head arrives, so it needs its own thread while this one completes the
  // body.
  auto sent = std::async(std::launch::async, [&] { return send(rid); });
  // Nothing tells the plugin about the change; if it found the body not ready, it has to ask
  // ready() again.
  body->there = true;
  Outcome head = sent.get();
  ASSERT_TRUE(head.resolved) << head.text;
  EXPECT_EQ(head.value()["status"], 201);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].body == body->inner.all());
  HeldBodies::instance().release(handle);
}

TEST_F(HttpPluginTest, AHeldBodyHandleMustNameAHeldBodyAndStandsAlone) {
  const std::uint64_t handle = HeldBodies::instance().hold(std::make_shared<PatternBody>(10));
  // No server is needed, because each of these configurations is rejected by "fetch" itself.
  json unknown = config("http://127.0.0.1:9/x", "POST");
  unknown["heldBody"] = handle + 1;
  json both = config("http://127.0.0.1:9/x", "POST");
  both["heldBody"] = handle;
  both["data"] = base64_encode("{}");
  // A handle has to be a JSON number; digits in a string are refused, not converted.
  json text = config("http://127.0.0.1:9/x", "POST");
  text["heldBody"] = "1";
  for (const auto& [c, expected] :
       {std::pair{unknown,
                  "invalid http request: heldBody " + std::to_string(handle + 1) + " names no held body"},
        std::pair{both, std::string("invalid http request: data and heldBody "
                                    "cannot both be given")},
        std::pair{text, std::string("invalid http request: heldBody must be a handle")}}) {
    Outcome o = call_plugin(*plugin_, "fetch", {{"clientConfig", c}});
    EXPECT_FALSE(o.resolved);
    EXPECT_EQ(o.text, expected);
  }
  HeldBodies::instance().release(handle);
}

TEST_F(HttpPluginTest, MethodsWithoutBodies) {
  LoopbackHttpServer server([](const SeenRequest& r, ResponseWriter& w) {
    // A HEAD response carries no body, so the server sends none and reading it must give an
    // immediate end.
    w.respond(200, "OK", {{"X-Method", r.method}}, r.method == "HEAD" ? "" : "x");
  });
  for (std::string method : {"GET", "POST", "DELETE", "HEAD"}) {
    json head = send(fetch(config(server.url("/m"), method))).value();
    EXPECT_EQ(head["status"], 200) << method;
    EXPECT_EQ(read_all(head["rid"].get<std::uint64_t>()), method == "HEAD" ? "" : "x") << method;
  }
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].method, "POST");
  // A POST without data still states its length, so the server does not have to guess whether a
  // body follows.
  EXPECT_EQ(seen[1].header("Content-Length"), "0");
  EXPECT_EQ(seen[2].method, "DELETE");
  EXPECT_EQ(seen[3].method, "HEAD");
}

TEST_F(HttpPluginTest, StreamsALargeBodyInBoundedChunks) {
  // With at most 4 MiB in an answer this needs three or more: 4 MiB, 4 MiB and the last 17 bytes.
  std::string big(8 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 131 + i / 4096) & 0xff);
  LoopbackHttpServer server([&](const SeenRequest&, ResponseWriter& w) {
    w.respond(200, "OK", {{"Content-Type", "application/octet-stream"}}, big);
  });
  json head = head_of(server.url("/big"));
  int chunks = 0;
  const std::string got = read_all(head["rid"].get<std::uint64_t>(), &chunks);
  EXPECT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big);
  EXPECT_GE(chunks, 3) << "no answer carries more than 4 MiB";
}

TEST_F(HttpPluginTest, FollowsRedirectsAndAnswersWhereTheyEnd) {
  LoopbackHttpServer server([&](const SeenRequest& r, ResponseWriter& w) {
    if (r.target == "/old")
      w.respond(302, "Found", {{"Location", "/new"}}, "moved");
    else
      w.respond(200, "OK", {}, "new place");
  });
  json head = head_of(server.url("/old"));
  EXPECT_EQ(head["status"], 200);
  // The head gives the address that answered in the end, and the body is that of the second
  // response, not "moved".
  EXPECT_EQ(head["url"], server.url("/new"));
  EXPECT_EQ(read_all(head["rid"].get<std::uint64_t>()), "new place");
}

TEST_F(HttpPluginTest, CancellingAPendingRequestRejectsItsSend) {
  // Declared before the server because its handler waits on the gate, which therefore has to be
  // destroyed after it.
  Gate release;
  std::promise<bool> client_went_away;
  LoopbackHttpServer server([&](const SeenRequest&, ResponseWriter& w) {
    // Reports from the server's side whether the client closed the connection within ten seconds.
    client_went_away.set_value(w.wait_for_client_close(10000));
    release.wait();
  });
  const auto rid = fetch(config(server.url("/slow")));
  ReplyProbe sent;
  // Calls handle directly, since call_plugin would wait for an answer that is not to come before
  // the cancel.
  plugin_->handle(PluginCall{"fetch_send", {{"rid", rid}}, {}, sent.reply()});
  // No answer within 200 ms shows that the request is really pending when it is cancelled.
  EXPECT_FALSE(sent.wait(std::chrono::milliseconds(200)));

  Outcome cancelled = call_plugin(*plugin_, "fetch_cancel", {{"rid", rid}});
  EXPECT_TRUE(cancelled.resolved);
  EXPECT_EQ(cancelled.text, "null");
  auto o = sent.wait();
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->resolved);
  EXPECT_EQ(o->text, "Request cancelled");
  EXPECT_TRUE(client_went_away.get_future().get()) << "the connection is dropped";
  release.open();
  // Cancelling also ends the transfer, and those two events together must still give one answer.
  EXPECT_EQ(sent.answers(), 1);
  EXPECT_FALSE(send(rid).resolved) << "a cancelled request is gone";
}

TEST_F(HttpPluginTest, CancellingABodyMidStreamRejectsThePendingRead) {
  Gate release;
  LoopbackHttpServer server([&](const SeenRequest&, ResponseWriter& w) {
    // Announces 100000 bytes but sends 10 and keeps the connection open, so the client has data to
    // hand out and then nothing more to read.
    w.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nfirst part");
    release.wait();
  });
  json head = head_of(server.url("/stream"));
  const auto body = head["rid"].get<std::uint64_t>();
  Outcome first = call_plugin(*plugin_, "fetch_read_body", {{"rid", body}});
  ASSERT_TRUE(first.resolved) << first.text;
  // Bytes that have arrived are handed out at once, without waiting for the announced length or a
  // full chunk.
  EXPECT_EQ(base64_decode(first.value()["data"].get<std::string>()), "first part");

  ReplyProbe pending;
  // This read finds the body still open with no data, so it has to stay pending until the cancel.
  plugin_->handle(PluginCall{"fetch_read_body", {{"rid", body}}, {}, pending.reply()});
  EXPECT_FALSE(pending.wait(std::chrono::milliseconds(200)));
  EXPECT_TRUE(call_plugin(*plugin_, "fetch_cancel_body", {{"rid", body}}).resolved);
  auto o = pending.wait();
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->resolved);
  EXPECT_EQ(o->text, "Request cancelled");
  release.open();
  // The body id is gone after the cancel, so a further read is rejected instead of left waiting.
  EXPECT_FALSE(call_plugin(*plugin_, "fetch_read_body", {{"rid", body}}).resolved);
}

TEST_F(HttpPluginTest, ABodyCutShortIsAFailureNotAnEnd) {
  LoopbackHttpServer server([&](const SeenRequest&, ResponseWriter& w) {
    // The connection closes after 9 of the 5000 announced bytes.
    w.write("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\nonly this");
  });
  json head = head_of(server.url("/short"));
  const auto body = head["rid"].get<std::uint64_t>();
  std::string got;
  // How many answers carry the 9 bytes depends on timing, so the loop collects them until the
  // failure arrives.
  for (;;) {
    Outcome o = call_plugin(*plugin_, "fetch_read_body", {{"rid", body}});
    if (!o.resolved) {
      EXPECT_NE(o.text.find("request to " + server.url("/short") + " failed: "), std::string::npos) << o.text;
      break;
    }
    ASSERT_FALSE(o.value()["done"].get<bool>()) << "a truncated body must not end as complete";
    got += *base64_decode(o.value()["data"].get<std::string>());
  }
  // The bytes received before the break are still delivered before the error.
  EXPECT_EQ(got, "only this");
}

TEST_F(HttpPluginTest, ConnectFailureRejectsTheSendWithCurlsReason) {
  // Finds a port without a listener: binding to port 0 lets the system pick a free one,
  // getsockname reads it back, and closing the socket frees it again.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
  ::close(probe);  // nothing listens there now

  ::testing::internal::CaptureStderr();
  Outcome o = send(fetch(config(url + "?token=secret")));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(o.resolved);
  EXPECT_EQ(o.text.rfind("request to " + url + "?token=secret failed: ", 0), 0u) << o.text;
  // Leaves out the first letter so that both "Connect" and "connect" match.
  EXPECT_NE(o.text.find("onnect"), std::string::npos) << o.text;
  // The log names the address (without its query) and the reason.
  EXPECT_EQ(log.rfind("[http] GET " + url + " failed: ", 0), 0u) << log;
  EXPECT_NE(log.find("Couldn't connect to server"), std::string::npos) << log;
  // The page gets its own address back in full, but the query, which may hold a token, stays out
  // of the log.
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

// The same plugin with one-second stall limits, so the stall cases run quickly.
class HttpPluginStallTest : public HttpPluginTest {
 protected:
  void SetUp() override {
    services_ = std::make_unique<TestShellServices>(temp_.path() / "data" / "com.brenvo.pacewise");
    // The first limit is how long a body may stall and the second how long an answer may take,
    // both in seconds.
    plugin_ = make_http_plugin(1, 1);
    plugin_->setup(*services_);
  }
};

TEST_F(HttpPluginStallTest, AServiceThatAcceptsAndThenSaysNothingEndsInAFailure) {
  Gate release;
  // The handler returns without writing a response, and holds the connection far longer than the
  // limit of one second.
  LoopbackHttpServer server(
      [&](const SeenRequest&, ResponseWriter&) { release.wait(std::chrono::seconds(30)); });
  const auto url = server.url("/auth/profile");
  ::testing::internal::CaptureStderr();
  Outcome o = send(fetch(config(url)));
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Opened before the checks so that the handler can end and the server does not have to sit out
  // the 30 seconds.
  release.open();
  EXPECT_FALSE(o.resolved);
  EXPECT_EQ(o.text.rfind("request to " + url + " failed: ", 0), 0u) << o.text;
  // The wording of libcurl's low-speed timeout, which tells this failure from a closed connection.
  EXPECT_NE(o.text.find("too slow"), std::string::npos) << o.text;
  EXPECT_NE(log.find("[http] GET " + url + " failed: "), std::string::npos) << log;
}

// Takes one upload and reads its body slowly but steadily, for longer than the stall limit,
// through a small receive buffer so the sender really waits on it; then answers 200 "stored".
class SlowReadingServer {
 public:
  explicit SlowReadingServer(std::chrono::milliseconds pace) : pace_(pace) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before listening so that the accepted connection inherits it. With a large buffer the
    // system would take in much of the upload at once and the sender would hardly wait.
    int small = 16 * 1024;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    // The port was left at 0, so the one the system chose has to be read back for url().
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket is listening and port_ is set.
    thread_ = std::thread([this] { serve(); });
  }
  // Shutting the listener down wakes an accept that no client has reached, so the join can finish.
  // The descriptor is closed after the join, when the thread no longer uses it.
  ~SlowReadingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/telemetry/upload"; }
  std::size_t received() const { return received_; }

 private:
  void serve() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string data;
    char buf[16 * 1024];
    std::size_t head_end;
    // Reads up to the blank line that ends the head; the last read may already have brought part
    // of the body along.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
    }
    const auto at = data.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and the number ends at the line break. Without the
    // header the body counts as empty.
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
    // Counts the body bytes that came with the head: with 1000 bytes read and the blank line at
    // 200, that is 1000 - 204 = 796.
    std::size_t body = data.size() - (head_end + 4);
    while (body < length) {
      std::this_thread::sleep_for(pace_);  // the slow network this server stands for
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      body += static_cast<std::size_t>(n);
    }
    // Stored before the answer goes out, so a client that has the answer reads the final count.
    received_ = body;
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nstored";
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }

  std::chrono::milliseconds pace_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<std::size_t> received_{0};
};

TEST_F(HttpPluginStallTest, ASlowButMovingUploadIsNeverCut) {
  // 8 MiB is 512 times 16 KiB, so the pauses of 5 ms add up to about 2.6 seconds, against a limit
  // of one second.
  const std::string payload(8 * 1024 * 1024, 'u');
  // Sent as a plain request and as an upload with its own watch in place of the stall limit.
  for (const json& reply_timeout : {json(nullptr), json(600000)}) {
    // 8 MiB in 16 KiB reads every 5 ms: well over the one-second limit in all, never a stall.
    SlowReadingServer server(std::chrono::milliseconds(5));
    json c = config(server.url(), "POST");
    c["data"] = base64_encode(payload);
    c["replyTimeout"] = reply_timeout;
    const auto started = std::chrono::steady_clock::now();
    // A probe lets this test allow 120 seconds for the answer.
    ReplyProbe probe;
    plugin_->handle(PluginCall{"fetch_send", {{"rid", fetch(c)}}, {}, probe.reply()});
    auto outcome = probe.wait(std::chrono::seconds(120));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->resolved) << outcome->text;
    EXPECT_EQ(outcome->value()["status"], 200);
    EXPECT_EQ(read_all(outcome->value()["rid"].get<std::uint64_t>()), "stored");
    EXPECT_EQ(server.received(), payload.size());
    // The upload really outlasted the limit; otherwise this case would show nothing.
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  }
}

// Reads a whole request, then answers 201 after `delay`, or at once when the test opens the gate.
class LateAnswer {
 public:
  explicit LateAnswer(std::chrono::milliseconds delay)
      : server_([this, delay](const SeenRequest&, ResponseWriter& w) {
          // Runs on the server's thread; the delay is an upper bound, as opening the gate ends it
          // early.
          gate_.wait(delay);
          w.respond(201, "Created", {{"Content-Type", "application/json"}}, R"({"session_id":"s1"})");
        }) {}
  // Runs before the members are destroyed, so the handler is released before the server shuts
  // down. A test with a delay of 30 seconds can thus end at once.
  ~LateAnswer() { gate_.open(); }
  std::string url() const { return server_.url("/telemetry/upload-parsed"); }

 private:
  // Must stay above server_, whose handler uses it: the server is then destroyed first.
  Gate gate_;
  LoopbackHttpServer server_;
};

// The service works on a long upload before it answers: three stall limits here (minutes with
// the real one). An upload waits for that answer; the stall limit guards only its sending.
TEST_F(HttpPluginStallTest, AnUploadWaitsForAnAnswerThatComesLongAfterTheStallLimit) {
  const auto delay = std::chrono::seconds(3);
  auto body = std::make_shared<PatternBody>(512 * 1024);
  const std::uint64_t handle = HeldBodies::instance().hold(body);
  // The address stays empty here because each round of the loop starts its own server.
  json held = config("", "POST");
  held["heldBody"] = handle;
  held["onProgress"] = 3;
  json data = config("", "POST");
  data["data"] = base64_encode(body->all());
  // Copies the configuration, so the address and the timeout set below stay within the round.
  for (json c : {held, data}) {
    LateAnswer service(delay);
    c["url"] = service.url();
    // This field is what marks a request as an upload here. Its ten minutes, given in
    // milliseconds, limit the wait for the answer in place of the stall limit.
    c["replyTimeout"] = 600000;
    ReplyProbe probe;
    plugin_->handle(PluginCall{"fetch_send", {{"rid", fetch(c)}}, {}, probe.reply()});
    auto outcome = probe.wait(std::chrono::seconds(60));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->resolved) << outcome->text;
    EXPECT_EQ(outcome->value()["status"], 201);
    EXPECT_EQ(read_all(outcome->value()["rid"].get<std::uint64_t>()), R"({"session_id":"s1"})");
  }
  // The page heard that the whole body went out before the answer came.
  ASSERT_FALSE(services_->emitted().empty());
  // Comes from the held body, since the plain data configuration names no progress channel.
  EXPECT_EQ(services_->emitted().back().second["sent"], body->size());
  HeldBodies::instance().release(handle);
}

TEST_F(HttpPluginStallTest, ARequestThatIsNoUploadKeepsItsStallLimit) {
  LateAnswer service(std::chrono::seconds(30));
  // Has a body but no replyTimeout, so it is treated as an ordinary request and fails at the limit
  // long before the 30 seconds are over.
  json c = config(service.url(), "POST");
  c["data"] = base64_encode(R"({"email":"a@b"})");
  ::testing::internal::CaptureStderr();
  Outcome o = send(fetch(c));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(o.resolved);
  EXPECT_NE(o.text.find("too slow"), std::string::npos) << o.text;
}

// A service that thinks for longer than an upload's body may stall still answers a request.
TEST_F(HttpPluginStallTest, ARequestWaitsForAnAnswerLongerThanABodyMayStall) {
  // The answer after three seconds falls between the two limits: longer than a body may stall for,
  // shorter than the ten seconds an answer may take.
  plugin_ = make_http_plugin(1, 10);
  plugin_->setup(*services_);
  LateAnswer service(std::chrono::seconds(3));
  Outcome o = send(fetch(config(service.url(), "POST")));
  EXPECT_TRUE(o.resolved) << o.text;
}

TEST_F(HttpPluginStallTest, AnUploadWaitsForItsAnswerNoLongerThanItsReplyLimit) {
  LateAnswer service(std::chrono::seconds(30));
  json c = config(service.url(), "POST");
  c["data"] = base64_encode("{}");
  // Lies between the stall limit of 1000 ms and the server's 30 seconds. The message must name the
  // reply limit, which shows that the stall limit did not end the wait.
  c["replyTimeout"] = 1500;
  ::testing::internal::CaptureStderr();
  Outcome o = send(fetch(c));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(o.resolved);
  EXPECT_EQ(o.text,
            "request to " + service.url() + " failed: no reply within 1500 ms after the upload was sent");
  EXPECT_NE(log.find("[http] POST " + service.url() + " failed: no reply within 1500 ms"), std::string::npos)
      << log;
}

// Takes a connection and its request head, then reads nothing more until the test ends.
class DeafServer {
 public:
  DeafServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small receive buffer fills quickly, after which TCP stops the sender.
    int small = 16 * 1024;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      // Holds the connection open without reading from it. Closing it here would give the client a
      // connection error instead of a stall.
      gate_.wait(std::chrono::seconds(60));
      ::close(fd);
    });
  }
  // The gate frees a thread that has a connection and the shutdown frees one still in accept, so
  // the join returns in either case.
  ~DeafServer() {
    gate_.open();
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/telemetry/upload"; }

 private:
  Gate gate_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST_F(HttpPluginStallTest, AnUploadWhoseBodyStopsGoingOutEndsAtTheStallLimit) {
  DeafServer server;
  json c = config(server.url(), "POST");
  c["data"] = base64_encode(std::string(32 * 1024 * 1024, 'u'));  // far more than the socket buffers take
  // Ten minutes for the reply must not help here: that wait begins after the upload is sent, and
  // this one never gets that far.
  c["replyTimeout"] = 600000;
  ::testing::internal::CaptureStderr();
  ReplyProbe probe;
  plugin_->handle(PluginCall{"fetch_send", {{"rid", fetch(c)}}, {}, probe.reply()});
  // Shorter than the 60 seconds the server holds the connection, so an answer in time cannot come
  // from the server closing it.
  auto outcome = probe.wait(std::chrono::seconds(50));
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->resolved);
  EXPECT_EQ(outcome->text,
            "request to " + server.url() + " failed: nothing was sent or received for 1 second");
}

TEST_F(HttpPluginTest, RefusesAddressesOutsideTheScopeAndOtherSchemes) {
  // Refuses just the addresses that contain "blocked". The other three cases would pass this
  // check, so their errors come from the plugin's own look at the address.
  services_->allow_urls([](const std::string& url) { return url.find("blocked") == std::string::npos; });
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      {"https://blocked.example/x", "url not allowed on the configured scope: https://blocked.example/x"},
      {"file:///etc/passwd", "scheme file is not supported: file:///etc/passwd"},
      {"ftp://host/file", "scheme ftp is not supported: ftp://host/file"},
      {"not a url", "invalid url: not a url"},
  };
  for (const auto& c : cases) {
    // The two empty scopes are there to be counted below.
    Outcome o = call_plugin(*plugin_, "fetch", {{"clientConfig", config(c.url)}}, {Scope{}, Scope{}});
    EXPECT_FALSE(o.resolved) << c.url;
    EXPECT_EQ(o.text, c.error);
  }
  EXPECT_EQ(services_->last_scope_count(), 2u) << "the call's scopes are what the check gets";
}

TEST_F(HttpPluginTest, RejectsMalformedArguments) {
  // The cases cover values that would break the request apart if they were sent as given, such as
  // a line break in a header or method, then bad Base64, ids of the wrong type, unknown ids and an
  // unknown command.
  struct Case {
    std::string command;
    json args;
    std::string error;
  } cases[] = {
      {"fetch", json::object(),
       "invalid args `clientConfig` for command `fetch`: command fetch missing required key clientConfig"},
      {"fetch",
       {{"clientConfig",
         {{"url", "http://h/"}, {"headers", json::array({json::array({"X-A", "a\r\nInjected: 1"})})}}}},
       "invalid http request: header X-A has a line break or NUL in its value"},
      {"fetch",
       {{"clientConfig", {{"url", "http://h/"}, {"headers", json::array({json::array({"Bad Name", "v"})})}}}},
       "invalid http request: header name \"Bad Name\" is not valid"},
      {"fetch",
       {{"clientConfig", {{"url", "http://h/"}, {"method", "GET /x HTTP/1.1\r\n"}}}},
       "invalid http request: method GET /x HTTP/1.1\r\n is not a valid method"},
      {"fetch",
       {{"clientConfig", {{"url", "http://h/"}, {"data", "!!!"}}}},
       "invalid http request: data is not valid Base64"},
      {"fetch_send",
       {{"rid", "7"}},
       "invalid args `rid` for command `fetch_send`: invalid type: expected a resource id (a non-negative "
       "integer), found string"},
      {"fetch_send", {{"rid", 999}}, "request 999 not found"},
      {"fetch_read_body", {{"rid", 999}}, "response body 999 not found"},
      {"fetch_everything", json::object(), "command http|fetch_everything not found"},
  };
  for (const auto& c : cases) {
    Outcome o = call_plugin(*plugin_, c.command, c.args);
    EXPECT_FALSE(o.resolved) << c.command << " " << c.args.dump();
    EXPECT_EQ(o.text, c.error);
  }
  EXPECT_TRUE(services_->http_checks().empty()) << "nothing reaches the network check";
  // Cancelling an unknown id succeeds, unlike sending or reading with one, so a cancel that comes
  // after the end is harmless.
  EXPECT_EQ(call_plugin(*plugin_, "fetch_cancel", {{"rid", 999}}).text, "null");
}

TEST_F(HttpPluginTest, KeepsCookiesInTheCookieFileAcrossRuns) {
  // Sets the cookie at /login and elsewhere answers with the Cookie header it received, so a
  // response body shows what the client sent.
  LoopbackHttpServer server([&](const SeenRequest& r, ResponseWriter& w) {
    if (r.target == "/login")
      w.respond(200, "OK", {{"Set-Cookie", "sid=s3cr3t; Path=/; Max-Age=3600"}}, "");
    else
      w.respond(200, "OK", {}, r.header("Cookie"));
  });
  // Takes the plugin as a parameter so that the same request can be made by the first instance and
  // by its successor.
  auto cookie_sent = [&](Plugin& plugin) {
    Outcome o = call_plugin(plugin, "fetch", {{"clientConfig", config(server.url("/me"))}});
    json head = call_plugin(plugin, "fetch_send", {{"rid", o.value()}}).value();
    std::string body;
    for (;;) {
      json chunk = call_plugin(plugin, "fetch_read_body", {{"rid", head["rid"]}}).value();
      if (chunk["done"].get<bool>()) return body;
      body += *base64_decode(chunk["data"].get<std::string>());
    }
  };
  json login = head_of(server.url("/login"));
  read_all(login["rid"].get<std::uint64_t>());
  EXPECT_EQ(cookie_sent(*plugin_), "sid=s3cr3t");

  // Read while the first plugin still exists, so the cookie must reach the file during the run and
  // not just when the plugin is destroyed.
  std::ifstream file(services_->local_data_dir() / ".cookies");
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("s3cr3t"), std::string::npos);

  // Destroyed before the next one is set up, so the two do not use the cookie file at the same
  // time and the file is what carries the cookie over.
  plugin_.reset();  // the program ends
  auto next_run = make_http_plugin();
  next_run->setup(*services_);
  EXPECT_EQ(cookie_sent(*next_run), "sid=s3cr3t");
}

}  // namespace
}  // namespace pacewise::shell
