// The server against raw sockets: requests no HTTP library would send, foreign Host
// values, oversized and slow requests, the connection cap, clients that go away and files
// that change while they are sent.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>

#include "video_test_support.h"

namespace pacewise::testing {
namespace {

class VideoServerSockets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TestFolder;
    log_ = new LogCapture;
    write_file(folder_->file("clip.mp4"), pattern_bytes(0, 1000));
    VideoServerOptions options;
    options.log = log_->sink();
    options.limits.read_timeout = std::chrono::milliseconds(400);
    port_ = launch_video_server(options);
  }
  // The server outlives the suite, but its files go with it: each case runs in a process of
  // its own, so a folder left behind per case would add up.
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { log_->clear(); }

  static std::string get(const std::string& path, const std::string& extra = "") {
    return "GET " + video_url_path(path) + " HTTP/1.1\r\n" + host_header(port_) + extra + "\r\n";
  }

  static TestFolder* folder_;
  static LogCapture* log_;
  static std::uint16_t port_;
};

TestFolder* VideoServerSockets::folder_ = nullptr;
LogCapture* VideoServerSockets::log_ = nullptr;
std::uint16_t VideoServerSockets::port_ = 0;

TEST_F(VideoServerSockets, RequestsWithoutAPathAreClosedSilently) {
  for (std::string request : {"GET\r\n\r\n", "\r\n", "   \r\n", "GARBAGE_WITHOUT_BLANKS\r\n\r\n"})
    EXPECT_EQ(raw_exchange(port_, request), "") << request;
  // Without a line feed the line only ends with the stream.
  for (std::string request : {"", "GET", "GET  "}) {
    int fd = connect_loopback(port_);
    send_text(fd, request);
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(read_until_closed(fd), "") << request;
    ::close(fd);
  }
  // A connection that only opens and closes, and one that never sends (a browser's
  // preconnect): closed without a word once the read time-out passes.
  int fd = connect_loopback(port_);
  ::close(fd);
  fd = connect_loopback(port_);
  EXPECT_EQ(read_until_closed(fd, std::chrono::seconds(5)), "");
  ::close(fd);
  EXPECT_EQ(log_->lines(), std::vector<std::string>{});
}

TEST_F(VideoServerSockets, ARequestLineAloneIsEnough) {
  // The head may end with the stream; a bare LF works as a line end too.
  int fd = connect_loopback(port_);
  send_text(fd, "GET " + video_url_path(folder_->file("clip.mp4")) + " HTTP/1.1\n" + host_header(port_));
  ::shutdown(fd, SHUT_WR);
  std::string answer = read_until_closed(fd);
  ::close(fd);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  EXPECT_EQ(body_of(answer), pattern_bytes(0, 1000));
}

TEST_F(VideoServerSockets, OnlyTheServersOwnLoopbackNamesAreAccepted) {
  std::string path = video_url_path(folder_->file("clip.mp4"));
  std::string port = std::to_string(port_);
  struct Case {
    std::string host_lines;
    bool served;
    std::string shown;  // how the log line names the refused Host
  } cases[] = {
      {"Host: 127.0.0.1:" + port + "\r\n", true, ""},
      {"Host: localhost:" + port + "\r\n", true, ""},
      {"host: LocalHost:" + port + "\r\n", true, ""},  // names are case-insensitive
      {"Host: evil.example:" + port + "\r\n", false, "evil.example:" + port},
      {"Host: 127.0.0.1\r\n", false, "127.0.0.1"},
      {"Host: 127.0.0.1:" + std::to_string(port_ + 1) + "\r\n", false,
       "127.0.0.1:" + std::to_string(port_ + 1)},
      {"Host: 127.0.0.2:" + port + "\r\n", false, "127.0.0.2:" + port},
      {"Host: [::1]:" + port + "\r\n", false, "[::1]:" + port},
      {"Host: 127.0.0.1:" + port + ".evil.example\r\n", false, "127.0.0.1:" + port + ".evil.example"},
      {"", false, "none"},
      {"Host: 127.0.0.1:" + port + "\r\nHost: evil.example\r\n", false, "2 Host headers"},
  };
  for (const auto& c : cases) {
    log_->clear();
    std::string answer = raw_exchange(port_, "GET " + path + " HTTP/1.1\r\n" + c.host_lines + "\r\n");
    if (c.served) {
      EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << c.host_lines;
      continue;
    }
    EXPECT_EQ(
        answer,
        "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: close\r\n\r\n"
        "Forbidden")
        << c.host_lines;
    EXPECT_EQ(log_->lines(), std::vector<std::string>{"[video-server] 403 Forbidden (Host " + c.shown +
                                                      "): " + folder_->file("clip.mp4")});
  }
}

// Every path the system can open fits in a request line, even with each byte of a
// non-ASCII name encoded as three.
TEST_F(VideoServerSockets, AFileAtTheLongestPathIsServed) {
  std::string path = folder_->file("");
  while (path.size() + 200 < PATH_MAX - 16) {
    for (int i = 0; i < 50; ++i) path += "\xD0\xB6";  // Cyrillic zhe, two bytes
    path += "/";
    std::filesystem::create_directory(path);
  }
  path += "\xD0\xBB\xD0\xB0\xD0\xBF.mp4";
  write_file(path, pattern_bytes(0, 100));
  ASSERT_GT(video_url_path(path).size(), 3 * (PATH_MAX - 300));
  std::string answer = raw_exchange(port_, get(path, "Range: bytes=10-19\r\n"));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(body_of(answer), pattern_bytes(10, 10));
}

TEST_F(VideoServerSockets, OversizedHeadsGetTheirStatus) {
  std::string clip = folder_->file("clip.mp4");
  std::string long_line = "GET /" + std::string(20000, 'a') + ".mp4 HTTP/1.1\r\n\r\n";
  EXPECT_EQ(status_line(raw_exchange(port_, long_line)), "HTTP/1.1 414 URI Too Long");
  EXPECT_TRUE(log_->contains("[video-server] 414 request line too long"));

  std::string long_header = get(clip, "X-Filler: " + std::string(20000, 'b') + "\r\n");
  EXPECT_EQ(status_line(raw_exchange(port_, long_header)), "HTTP/1.1 431 Request Header Fields Too Large");

  std::string many;
  for (int i = 0; i < 150; ++i) many += "X-H" + std::to_string(i) + ": v\r\n";
  EXPECT_EQ(status_line(raw_exchange(port_, get(clip, many))),
            "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_TRUE(log_->contains("[video-server] 431 request headers too large"));

  // An endless header stream without line feeds stops at the bound, not at memory's end.
  int fd = connect_loopback(port_);
  send_text(fd, "GET /x.mp4 HTTP/1.1\r\nX: ");
  for (int i = 0; i < 6; ++i) send_text(fd, std::string(4096, 'c'));
  EXPECT_EQ(status_line(read_until_closed(fd)), "HTTP/1.1 431 Request Header Fields Too Large");
  ::close(fd);

  // What a media element sends stays well within the bounds.
  std::string browser_like = get(
      clip, "Connection: keep-alive\r\nUser-Agent: " + std::string(400, 'u') +
                "\r\nAccept-Encoding: identity;q=1, *;q=0\r\nAccept: */*\r\nReferer: http://127.0.0.1:1/\r\n"
                "Accept-Language: en-GB,en;q=0.9\r\nRange: bytes=0-\r\nSec-Fetch-Dest: video\r\n");
  EXPECT_EQ(status_line(raw_exchange(port_, browser_like)), "HTTP/1.1 206 Partial Content");
}

TEST_F(VideoServerSockets, AnAnswerSurvivesARequestBodyThatIsNeverRead) {
  // The body stays unread. (Linux keeps an answer readable after a reset; other systems
  // drop it, which is why the server drains before it closes.)
  std::string body(512 * 1024, 'x');
  for (int i = 0; i < 5; ++i) {
    std::string answer = raw_exchange(
        port_, "POST " + video_url_path(folder_->file("clip.mp4")) + " HTTP/1.1\r\n" + host_header(port_) +
                   "Content-Length: " + std::to_string(body.size()) + "\r\nRange: bytes=0-99\r\n\r\n" + body);
    EXPECT_EQ(status_line(answer), "HTTP/1.1 206 Partial Content");
    EXPECT_EQ(body_of(answer), pattern_bytes(0, 100));
  }
  std::string refused =
      raw_exchange(port_, "GET /x.mp4 HTTP/1.1\r\nX: " + std::string(256 * 1024, 'h') + "\r\n\r\n");
  EXPECT_EQ(status_line(refused), "HTTP/1.1 431 Request Header Fields Too Large");
}

TEST_F(VideoServerSockets, ATrickledRequestEndsAtTheReadTimeOut) {
  int fd = connect_loopback(port_);
  std::atomic<bool> stop{false}, trickled_all{false};
  std::thread trickle([&] {
    std::string request = get(folder_->file("clip.mp4"));
    for (char c : request) {
      if (stop) return;
      send_text(fd, std::string(1, c));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    trickled_all = true;
  });
  std::string answer = read_until_closed(fd);
  // The trickle sleeps at least its whole length, far past the time-out: the answer only
  // comes before its end if the time-out counted from the connection's start.
  const bool cut_short = !trickled_all;
  stop = true;
  trickle.join();
  ::close(fd);
  EXPECT_EQ(answer,
            "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain\r\nContent-Length: 15\r\n"
            "Connection: close\r\n\r\nRequest Timeout");
  EXPECT_TRUE(cut_short);
  EXPECT_TRUE(log_->contains("[video-server] 408 request not received in time"));
}

TEST_F(VideoServerSockets, TextThatIsNotUtf8EndsTheRequestWithALogLine) {
  EXPECT_EQ(raw_exchange(port_, "GET /\xFF\xFE.mp4 HTTP/1.1\r\n\r\n"), "");
  EXPECT_TRUE(
      log_->wait_for_line_containing("[video-server] connection error: request line is not valid UTF-8"));
  EXPECT_EQ(raw_exchange(port_, get(folder_->file("clip.mp4"), "X-Bad: \xC0\xAF\r\n")), "");
  EXPECT_TRUE(
      log_->wait_for_line_containing("[video-server] connection error: header line is not valid UTF-8"));
}

TEST_F(VideoServerSockets, AFifoNamedLikeAVideoIsRefusedWithoutWaiting) {
  std::string fifo = folder_->file("pipe.mp4");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string answer = raw_exchange(port_, get(fifo));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 404 Not found");
  EXPECT_TRUE(log_->contains("[video-server] 404 " + fifo + ": not a regular file"));
}

TEST_F(VideoServerSockets, ControlCharactersInThePathCannotForgeLogLines) {
  std::string path = folder_->file("x\n[video-server] forged.mp4");
  raw_exchange(port_, get(path));
  auto lines = log_->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[video-server] 404 " + folder_->file("x\\x0A[video-server] forged.mp4") +
                          ": No such file or directory");
}

TEST_F(VideoServerSockets, ClientsThatLeaveMidTransferDoNotHurtTheServer) {
  // Without MSG_NOSIGNAL the first write after the peer's reset would raise SIGPIPE and
  // end this whole test process.
  TestFolder folder;
  write_file(folder.file("big.mp4"), pattern_bytes(0, 8 * 1024 * 1024));
  for (int i = 0; i < 20; ++i) {
    int fd = connect_loopback(port_);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    send_text(fd, get(folder.file("big.mp4")));
    char buf[1024];
    (void)::recv(fd, buf, sizeof buf, 0);
    linger reset{1, 0};  // close with RST
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
  }
  std::string answer = raw_exchange(port_, get(folder_->file("clip.mp4"), "Range: bytes=0-9\r\n"));
  EXPECT_EQ(body_of(answer), pattern_bytes(0, 10));
  // A client that stops reading is let go after the write time-out, not an error line.
  EXPECT_FALSE(log_->has_line_containing("connection error"));
}

// The server has filled the socket buffers and waits to send more when the file changes.
TEST_F(VideoServerSockets, AFileThatShrinksMidTransferEndsTheAnswerEarly) {
  TestFolder folder;
  std::string path = folder.file("shrinking.mp4");
  const std::uint64_t size = 32 * 1024 * 1024;
  write_file(path, pattern_bytes(0, size));
  int fd = connect_loopback(port_);
  send_text(fd, get(path));
  char first[4096];
  ASSERT_GT(::recv(fd, first, sizeof first, 0), 0);
  ASSERT_EQ(::truncate(path.c_str(), 1024 * 1024), 0);
  std::string rest = read_until_closed(fd);
  ::close(fd);
  EXPECT_LT(rest.size(), size);
  EXPECT_TRUE(log_->wait_for_line_containing("[video-server] " + path + " ended during the transfer: "));
  EXPECT_FALSE(log_->has_line_containing("connection error"));
}

TEST_F(VideoServerSockets, AFileRemovedMidTransferIsStillSentWhole) {
  TestFolder folder;
  std::string path = folder.file("removed.mp4");
  const std::uint64_t size = 32 * 1024 * 1024;
  std::string content = pattern_bytes(0, size);
  write_file(path, content);
  int fd = connect_loopback(port_);
  send_text(fd, get(path));
  std::string first(4096, '\0');
  ssize_t n = ::recv(fd, first.data(), first.size(), 0);
  ASSERT_GT(n, 0);
  first.resize(static_cast<std::size_t>(n));
  ASSERT_EQ(::unlink(path.c_str()), 0);
  std::string answer = first + read_until_closed(fd);
  ::close(fd);
  EXPECT_TRUE(body_of(answer) == content) << body_of(answer).size() << " of " << size << " bytes";
}

// A player fills its buffer at full speed, then reads at the video's bit rate, never
// pausing near the write time-out. The socket's send buffer has grown meanwhile, and the
// kernel wakes a writer only when a third of it is free, which such a reader may take
// longer than the time-out to empty.
TEST(VideoServerWriteTimeOut, ASlowSteadyReaderGetsTheWholeBody) {
  TestFolder folder;
  const std::uint64_t fast = 16 * 1024 * 1024, size = fast + 8 * 1024 * 1024;
  write_file(folder.file("slow.mp4"), pattern_bytes(0, size));
  LogCapture log;
  VideoServerOptions options;
  // Well above a loaded machine's stall between two reads, well below the kernel's gaps between
  // wake-ups of a writer to a reader this slow (about a second here).
  options.write_timeout = std::chrono::milliseconds(500);
  options.log = log.sink();
  std::uint16_t port = launch_video_server(options);

  int fd = connect_loopback(port, 65536);
  send_text(fd,
            "GET " + video_url_path(folder.file("slow.mp4")) + " HTTP/1.1\r\n" + host_header(port) + "\r\n");
  std::string answer;
  std::vector<char> buf(1024 * 1024);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    answer.append(buf.data(), static_cast<std::size_t>(n));
    if (answer.size() > fast) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  ::close(fd);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  EXPECT_TRUE(body_of(answer) == pattern_bytes(0, size))
      << body_of(answer).size() << " of " << size << " bytes";
}

TEST(VideoServerCap, ConnectionsOverTheCapGet503AndLaterOnesAreServed) {
  TestFolder folder;
  write_file(folder.file("clip.mp4"), pattern_bytes(0, 100));
  LogCapture log;
  VideoServerOptions options;
  options.max_connections = 2;
  // The idle connections are held until the test closes them, however loaded the machine.
  options.limits.read_timeout = std::chrono::minutes(2);
  options.limits.busy_read_timeout = std::chrono::minutes(2);
  options.log = log.sink();
  std::uint16_t port = launch_video_server(options);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"[video-server] listening on 127.0.0.1:" + std::to_string(port)});

  int idle1 = connect_loopback(port), idle2 = connect_loopback(port);
  std::string request =
      "GET " + video_url_path(folder.file("clip.mp4")) + " HTTP/1.1\r\n" + host_header(port) + "\r\n";
  // Served until the server has taken both idle connections in, then refused.
  std::string busy;
  for (int i = 0; i < 1000 && status_line(busy) != "HTTP/1.1 503 Service Unavailable"; ++i)
    busy = raw_exchange(port, request);
  EXPECT_EQ(busy,
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n"
            "Connection: close\r\n\r\nService Unavailable");
  EXPECT_TRUE(log.contains("[video-server] 503 Service Unavailable: 2 connections open"));
  ::close(idle1);
  ::close(idle2);
  // The places free up as soon as those connections end.
  std::string answer;
  for (int i = 0; i < 1000 && status_line(answer) != "HTTP/1.1 200 OK"; ++i)
    answer = raw_exchange(port, request);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
}

TEST(VideoServerCap, AThousandTricklingConnectionsLeaveRoomForAMediaRequest) {
  // Both ends of a thousand connections live in this process.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 2500 && files.rlim_max >= 2500) {
    files.rlim_cur = 2500;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur < 2500) GTEST_SKIP() << "needs 2500 descriptors";
  TestFolder folder;
  write_file(folder.file("clip.mp4"), pattern_bytes(0, 5000));
  LogCapture log;
  VideoServerOptions options;  // the shipped cap and busy deadline
  options.open_range_cap = 0;
  // Far beyond the test's waits: only the busy deadline can end a trickling connection.
  options.limits.read_timeout = std::chrono::minutes(5);
  options.log = log.sink();
  std::uint16_t port = launch_video_server(options);

  const std::string partial = "GET " + video_url_path(folder.file("clip.mp4")) + " HTTP/1.1\r\nHo";
  std::vector<int> trickling;
  for (int i = 0; i < 1000; ++i) {
    int fd = connect_loopback(port);
    ASSERT_GE(fd, 0) << i;
    send_text(fd, partial);
    trickling.push_back(fd);
  }
  std::string request = "GET " + video_url_path(folder.file("clip.mp4")) + " HTTP/1.1\r\n" +
                        host_header(port) + "Range: bytes=1000-\r\n\r\n";
  // A server without room would refuse it at once.
  std::string answer = raw_exchange(port, request);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(body_of(answer), pattern_bytes(1000, 4000));

  // Near the cap the head deadline is short: every trickling connection is answered 408 and
  // closed long before the usual deadline, and the refusals are logged at a bounded rate.
  std::size_t timed_out = 0;
  for (int fd : trickling) {
    if (status_line(read_until_closed(fd, std::chrono::minutes(1))) == "HTTP/1.1 408 Request Timeout")
      ++timed_out;
    ::close(fd);
  }
  EXPECT_EQ(timed_out, trickling.size());
  std::size_t refusal_lines = 0;
  for (const auto& line : log.lines())
    if (line.find("408") != std::string::npos) ++refusal_lines;
  EXPECT_LE(refusal_lines, 20u * 10);
  EXPECT_LT(refusal_lines, 200u);
}

}  // namespace
}  // namespace pacewise::testing
