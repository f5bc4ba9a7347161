// The server against a real HTTP client (libcurl): whole files, ranges, HEAD and refusals,
// with the exact heads and log lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "video_test_support.h"

namespace pacewise::testing {
namespace {

class VideoServerHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    folder_ = new TestFolder;
    log_ = new LogCapture;
    write_file(folder_->file("clip.mp4"), pattern_bytes(0, 1000));
    write_file(folder_->file("long.mp4"), pattern_bytes(0, 10485760));
    write_file(folder_->file("empty.mp4"), "");
    write_file(folder_->file("notes.txt"), "not a video");
    write_file(folder_->file("GX010001.MP4"), pattern_bytes(0, 300));
    write_file(folder_->file("a b é.webm"), pattern_bytes(0, 50));
    std::filesystem::create_directory(folder_->file("folder.mp4"));
    // Links in an allowed folder: to a file that is no video, to a video outside the roots
    // (through a linked folder), and to a video beside it.
    std::filesystem::create_symlink("/etc/passwd", folder_->file("passwd.mp4"));
    outside_ = new TempFolder("video-server-outside", "/var/tmp");  // outside every video root
    write_file((outside_->path() / "clip.mp4").string(), pattern_bytes(0, 100));
    std::filesystem::create_directory_symlink(outside_->path(), folder_->file("outside"));
    std::filesystem::create_symlink(folder_->file("clip.mp4"), folder_->file("inside.mp4"));
    VideoServerOptions options;
    options.log = log_->sink();
    port_ = launch_video_server(options);  // as the program ships it
    options.open_range_cap = kOpenRangeCap;
    capped_port_ = launch_video_server(options);

    // Picks whose names are not UTF-8: one alone under its display name, two sharing one, and
    // one outside the roots.
    auto picked = std::make_shared<PickedNames>();
    for (const char* name : {"caf\xe9.mp4", "run\x80.mp4", "run\x81.mp4"}) {
      write_file(folder_->file(name), pattern_bytes(0, 60));
      picked->remember(folder_->file(name));
    }
    write_file((outside_->path() / "lap\xe9.mp4").string(), pattern_bytes(0, 60));
    picked->remember((outside_->path() / "lap\xe9.mp4").string());
    options.open_range_cap = 0;
    options.picked_names = picked;
    picked_port_ = launch_video_server(options);
  }

  // The server outlives the suite, but its files go with it: each case runs in a process of
  // its own, so a folder left behind per case would add up.
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
    delete outside_;
    outside_ = nullptr;
  }
  void SetUp() override { log_->clear(); }

  static std::string url_for(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + video_url_path(path);
  }
  static std::string file(const std::string& name) { return folder_->file(name); }

  static TestFolder* folder_;
  static TempFolder* outside_;
  static LogCapture* log_;
  static std::uint16_t port_;
  static std::uint16_t capped_port_;  // the option that shortens open ranges to 2 MiB
  static std::uint16_t picked_port_;  // knows the picks whose names are not UTF-8
};

TestFolder* VideoServerHttp::folder_ = nullptr;
TempFolder* VideoServerHttp::outside_ = nullptr;
LogCapture* VideoServerHttp::log_ = nullptr;
std::uint16_t VideoServerHttp::port_ = 0;
std::uint16_t VideoServerHttp::capped_port_ = 0;
std::uint16_t VideoServerHttp::picked_port_ = 0;

TEST_F(VideoServerHttp, WholeFileWithTheExactHeadAndLogLine) {
  HttpAnswer a = curl_request(url_for(file("clip.mp4")));
  ASSERT_EQ(a.error, "");
  std::vector<std::string> head{"HTTP/1.1 200 OK", "Content-Type: video/mp4", "Content-Length: 1000",
                                "Accept-Ranges: bytes", "Connection: close"};
  EXPECT_EQ(a.head, head);
  EXPECT_EQ(a.body, pattern_bytes(0, 1000));
  EXPECT_TRUE(log_->contains("[video-server] GET " + file("clip.mp4") + " (no Range) → 200 full (1000 B)"));
}

// Every range answer against what the server's rules prescribe. Where they differ from
// common servers the rules hold: "-500" is bytes 0-500 (not a suffix), "5000-" on a
// 1,000-byte file is its last byte (not 416), "0-1,5-9" is one range to the end (no
// multipart), a reversed range is the whole file with 200, and "0-" runs to the end of the
// file (or stops after 2 MiB with the cap option).
TEST_F(VideoServerHttp, RangeAnswersCaseByCase) {
  struct Case {
    const char* file;
    std::vector<std::string> headers;
    long status;
    std::uint64_t start, count, length;
    std::string logged_value;  // the Range value in the log line, as received
    bool capped = false;       // asked of the server with the 2 MiB cap
  } cases[] = {
      {"clip.mp4", {"Range: bytes=0-"}, 206, 0, 1000, 1000, "bytes=0-"},
      {"clip.mp4", {"Range: bytes=500-"}, 206, 500, 500, 1000, "bytes=500-"},
      {"clip.mp4", {"Range: bytes=-500"}, 206, 0, 501, 1000, "bytes=-500"},
      {"clip.mp4", {"Range: bytes=5000-"}, 206, 999, 1, 1000, "bytes=5000-"},
      {"clip.mp4", {"Range: bytes=abc-10"}, 206, 0, 11, 1000, "bytes=abc-10"},
      {"clip.mp4", {"Range: bytes=10-abc"}, 206, 10, 990, 1000, "bytes=10-abc"},
      {"clip.mp4", {"Range: bytes=0-1,5-9"}, 206, 0, 1000, 1000, "bytes=0-1,5-9"},
      {"clip.mp4", {"Range: bytes=10-5"}, 200, 0, 1000, 1000, ""},
      {"clip.mp4", {"Range: bytes=bytes=5-"}, 206, 5, 995, 1000, "bytes=bytes=5-"},
      {"clip.mp4", {"Range: 3-4"}, 206, 3, 2, 1000, "3-4"},              // "bytes=" is optional
      {"clip.mp4", {"Range: BYTES=3-4"}, 206, 0, 5, 1000, "BYTES=3-4"},  // the prefix is case-sensitive:
                                                                         // "BYTES=3" is no number
      {"clip.mp4", {"range: bytes=7-9"}, 206, 7, 3, 1000, "bytes=7-9"},
      {"clip.mp4", {"Range: bytes=1-2", "Range: bytes=3-4"}, 206, 3, 2, 1000, "bytes=3-4"},  // the last
                                                                                             // counts
      {"clip.mp4", {"Range :bytes=1-2"}, 200, 0, 1000, 1000, ""},  // not a Range header
      {"clip.mp4", {"Range: bytes=999-999"}, 206, 999, 1, 1000, "bytes=999-999"},
      {"long.mp4", {"Range: bytes=0-"}, 206, 0, 10485760, 10485760, "bytes=0-"},
      {"long.mp4", {"Range: bytes=0-"}, 206, 0, 2097152, 10485760, "bytes=0-", true},
      {"long.mp4", {"Range: bytes=10000000-"}, 206, 10000000, 485760, 10485760, "bytes=10000000-"},
      {"long.mp4", {"Range: bytes=10000000-"}, 206, 10000000, 485760, 10485760, "bytes=10000000-", true},
      {"long.mp4", {"Range: bytes=1000-"}, 206, 1000, 2097152, 10485760, "bytes=1000-", true},
      {"long.mp4", {"Range: bytes=1000-9999"}, 206, 1000, 9000, 10485760, "bytes=1000-9999", true},
      {"long.mp4",
       {"Range: bytes=1048576-2097151"},
       206,
       1048576,
       1048576,
       10485760,
       "bytes=1048576-2097151"},
  };
  for (const auto& c : cases) {
    std::string what = std::string(c.file) + " " + c.headers.back() + (c.capped ? " (capped)" : "");
    log_->clear();
    std::string url = url_for(file(c.file));
    if (c.capped)
      url.replace(url.find(std::to_string(port_)), std::to_string(port_).size(),
                  std::to_string(capped_port_));
    HttpAnswer a = curl_request(url, c.headers);
    ASSERT_EQ(a.error, "") << what;
    EXPECT_EQ(a.status, c.status) << what;
    EXPECT_EQ(a.header("Content-Length"), std::to_string(c.count)) << what;
    EXPECT_EQ(a.body, pattern_bytes(c.start, c.count)) << what;
    std::string path = file(c.file);
    if (c.status == 206) {
      std::string end = std::to_string(c.start + c.count - 1);
      std::string span = std::to_string(c.start) + "-" + end + "/" + std::to_string(c.length);
      std::vector<std::string> head{"HTTP/1.1 206 Partial Content",
                                    "Content-Type: video/mp4",
                                    "Content-Length: " + std::to_string(c.count),
                                    "Content-Range: bytes " + span,
                                    "Accept-Ranges: bytes",
                                    "Connection: close"};
      EXPECT_EQ(a.head, head) << what;
      EXPECT_TRUE(log_->contains("[video-server] GET " + path + " Range: " + c.logged_value +
                                 " → 206 bytes " + span + " (" + std::to_string(c.count) + " B)"))
          << what;
    } else {
      EXPECT_EQ(a.header("Content-Range"), "") << what;
      EXPECT_TRUE(log_->contains("[video-server] GET " + path + " (no Range) → 200 full (1000 B)")) << what;
    }
  }
}

TEST_F(VideoServerHttp, HeadAnswersTheSameHeadWithoutABody) {
  for (auto headers : {std::vector<std::string>{}, std::vector<std::string>{"Range: bytes=100-199"}}) {
    HttpAnswer get = curl_request(url_for(file("clip.mp4")), headers);
    HttpAnswer head = curl_request(url_for(file("clip.mp4")), headers, "HEAD");
    ASSERT_EQ(head.error, "");
    EXPECT_EQ(head.head, get.head);
    EXPECT_EQ(head.body, "");
  }
  // Raw, to see that no byte follows the head (a client could not tell otherwise).
  std::string answer = raw_exchange(port_, "head " + video_url_path(file("clip.mp4")) + " HTTP/1.1\r\n" +
                                               host_header(port_) + "Range: bytes=1-1\r\n\r\n");
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "");
  EXPECT_TRUE(log_->contains("[video-server] head " + file("clip.mp4") +
                             " Range: bytes=1-1 → 206 bytes 1-1/1000 (1 B)"));
}

TEST_F(VideoServerHttp, OtherMethodsAreServedLikeGet) {
  for (const char* method : {"POST", "PUT", "DELETE", "BREW"}) {
    HttpAnswer a = curl_request(url_for(file("clip.mp4")), {"Range: bytes=0-9"}, method);
    EXPECT_EQ(a.status, 206) << method;
    EXPECT_EQ(a.body, pattern_bytes(0, 10)) << method;
    EXPECT_TRUE(log_->has_line_containing(std::string("[video-server] ") + method + " " + file("clip.mp4")));
  }
}

TEST_F(VideoServerHttp, RefusalsCarryTheirStatusBodyAndLogLine) {
  struct Case {
    std::string request_path;  // as sent
    long status;
    std::string body;
    std::string log_line;  // empty: none expected
  } cases[] = {
      {"/%2Fetc%2Fpasswd", 403, "Forbidden", "[video-server] 403 Forbidden: /etc/passwd"},
      {"/%2Fetc%2Fvideo.mp4", 403, "Forbidden", "[video-server] 403 Forbidden: /etc/video.mp4"},
      {video_url_path(folder_->path().string() + "/../../etc/x.mp4"), 403, "Forbidden",
       "[video-server] 403 Forbidden: " + folder_->path().string() + "/../../etc/x.mp4"},
      {"/C%3A%5Cx%5C..%5Cy.mp4", 403, "Forbidden", "[video-server] 403 Forbidden: C:\\x\\..\\y.mp4"},
      // A drive root is no absolute path here: it would be looked up below the working folder.
      {"/c:/v.mp4", 403, "Forbidden", "[video-server] 403 Forbidden (not an absolute path here): c:/v.mp4"},
      {video_url_path(file("notes.txt")), 403, "Forbidden",
       "[video-server] 403 Forbidden (not a video file): " + file("notes.txt")},
      {video_url_path(file("clip.mp4")) + "%00.mp4", 403, "Forbidden",
       "[video-server] 403 Forbidden (NUL in path): " + file("clip.mp4") + "\\x00.mp4"},
      {video_url_path(file("missing.mp4")), 404, "Not found",
       "[video-server] 404 " + file("missing.mp4") + ": No such file or directory"},
      {video_url_path(file("folder.mp4")), 404, "Not found",
       "[video-server] 404 " + file("folder.mp4") + ": not a regular file"},
      {video_url_path(file("empty.mp4")), 404, "Empty file", ""},
      {video_url_path(file("passwd.mp4")), 403, "Forbidden",
       "[video-server] 403 Forbidden (a link to /etc/passwd): " + file("passwd.mp4")},
      {video_url_path(file("outside/clip.mp4")), 403, "Forbidden",
       "[video-server] 403 Forbidden (a link to " + (outside_->path() / "clip.mp4").string() +
           "): " + file("outside/clip.mp4")},
  };
  for (const auto& c : cases) {
    log_->clear();
    HttpAnswer a = curl_request("http://127.0.0.1:" + std::to_string(port_) + c.request_path);
    ASSERT_EQ(a.error, "") << c.request_path;
    EXPECT_EQ(a.status, c.status) << c.request_path;
    EXPECT_EQ(a.body, c.body) << c.request_path;
    EXPECT_EQ(a.header("Content-Type"), "text/plain") << c.request_path;
    EXPECT_EQ(a.header("Content-Length"), std::to_string(c.body.size())) << c.request_path;
    EXPECT_EQ(a.header("Connection"), "close") << c.request_path;
    if (c.log_line.empty())
      EXPECT_EQ(log_->lines(), std::vector<std::string>{}) << c.request_path;
    else
      EXPECT_EQ(log_->lines(), std::vector<std::string>{c.log_line}) << c.request_path;
  }
}

// Out of descriptors, an existing file is not answered as missing: the page may try again.
// Waits (for at most ten seconds) until the servers' connection loops wait for events: a loop
// whose thread first runs once every descriptor is taken meets the sanitizers' own checks, which
// need a pipe, without one.
void wait_for_waiting_loops(std::size_t loops) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::size_t waiting = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream wchan(task.path() / "wchan");
      std::string where;
      if (std::getline(wchan, where) && where == "do_epoll_wait") ++waiting;
    }
    if (waiting >= loops) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(VideoServerHttp, RunningOutOfDescriptorsAnswers503) {
  // Three servers, each with a loop per core up to four.
  wait_for_waiting_loops(3 * std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit low = before;
  low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Every descriptor taken but two: the client's socket and the one the server accepts.
  std::vector<int> taken;
  for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  ASSERT_GE(taken.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ::close(taken.back());
    taken.pop_back();
  }
  const std::string answer = raw_exchange(
      port_, "GET " + video_url_path(file("clip.mp4")) + " HTTP/1.1\r\n" + host_header(port_) + "\r\n");
  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(body_of(answer), "Service Unavailable");
  // A descriptor still held for a moment by another thread (an earlier connection closing) can
  // make an accept fail first; the server logs it and accepts again, which is sound.
  std::vector<std::string> lines = log_->lines();
  std::erase(lines, std::string("[video-server] accept error: Too many open files"));
  EXPECT_EQ(lines,
            std::vector<std::string>{"[video-server] 503 " + file("clip.mp4") + ": Too many open files"});
}

TEST_F(VideoServerHttp, ALinkToAVideoWithinTheRootsIsServed) {
  HttpAnswer a = curl_request(url_for(file("inside.mp4")));
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, pattern_bytes(0, 1000));
}

TEST_F(VideoServerHttp, EncodedPathsReachTheirFiles) {
  // Blanks and UTF-8, as the page encodes them; an upper-case extension is a video too
  // (cameras name files so) but gets the generic type of the table.
  HttpAnswer a = curl_request(url_for(file("a b é.webm")));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.header("Content-Type"), "video/webm");
  EXPECT_EQ(a.body, pattern_bytes(0, 50));
  a = curl_request(url_for(file("GX010001.MP4")));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.header("Content-Type"), "application/octet-stream");
  // Unencoded slashes work as well; only one leading "/" is dropped, so "/tmp/..." as
  // the request path means "tmp/...", which lies in no root.
  a = curl_request("http://127.0.0.1:" + std::to_string(port_) + "/" + file("clip.mp4"));
  EXPECT_EQ(a.status, 200);
  a = curl_request("http://127.0.0.1:" + std::to_string(port_) + file("clip.mp4"));
  EXPECT_EQ(a.status, 403);
}

TEST_F(VideoServerHttp, APickWhoseNameIsNotUtf8IsServedUnderItsDisplayName) {
  const auto picked_url = [](const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(picked_port_) + video_url_path(path);
  };
  HttpAnswer a = curl_request(picked_url(file("caf\uFFFD.mp4")));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, pattern_bytes(0, 60));
  // Without the picks the display name names no file.
  EXPECT_EQ(curl_request(url_for(file("caf\uFFFD.mp4"))).status, 404);

  struct Case {
    std::string path;
    int status;
    std::string log_line;
  } cases[] = {
      {file("run\uFFFD.mp4"), 404,
       "404 " + file("run\uFFFD.mp4") + ": several picked files are shown under the name " +
           file("run\uFFFD.mp4") +
           " (their names are not valid UTF-8), so the program cannot tell which one is meant: rename them "
           "and "
           "pick the file again"},
      {file("lap\uFFFD.mp4"), 404, "404 " + file("lap\uFFFD.mp4") + ": No such file or directory"},
      // The roots apply to the picked file's own path.
      {(outside_->path() / "lap\uFFFD.mp4").string(), 403,
       "403 Forbidden: " + (outside_->path() / "lap\uFFFD.mp4").string()},
  };
  for (const auto& c : cases) {
    log_->clear();
    EXPECT_EQ(curl_request(picked_url(c.path)).status, c.status) << c.path;
    EXPECT_EQ(log_->lines(), std::vector<std::string>{"[video-server] " + c.log_line}) << c.path;
  }
}

TEST_F(VideoServerHttp, ManyRangesOfOneFileInParallel) {
  std::vector<std::thread> clients;
  std::vector<int> ok(16, 0);
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back([&, i] {
      std::uint64_t start = static_cast<std::uint64_t>(i) * 600000;
      HttpAnswer a = curl_request(url_for(file("long.mp4")), {"Range: bytes=" + std::to_string(start) + "-" +
                                                              std::to_string(start + 524287)});
      ok[i] = a.status == 206 && a.body == pattern_bytes(start, 524288);
    });
  }
  for (auto& t : clients) t.join();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(ok[i]) << i;
}

}  // namespace
}  // namespace pacewise::testing
