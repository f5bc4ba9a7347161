// Many connections at once on the server's few threads: all of them served side by side,
// readers that stop holding up nobody and let go at the write time-out, their places under
// the cap freed then.
#include <gtest/gtest.h>
#include <poll.h>

#include <map>

#include "video_test_support.h"

namespace pacewise::testing {
namespace {

std::string range_request(std::uint16_t port, const std::string& path, std::uint64_t first,
                          std::uint64_t last) {
  return "GET " + video_url_path(path) + " HTTP/1.1\r\n" + host_header(port) +
         "Range: bytes=" + std::to_string(first) + "-" + std::to_string(last) + "\r\n\r\n";
}

// A connection that asks for much and reads nothing: its receive buffer kept small.
int stalled_reader(std::uint16_t port, const std::string& request) {
  int fd = connect_loopback(port, 4096);
  if (fd < 0) return -1;
  send_text(fd, request);
  return fd;
}

TEST(VideoServerConcurrency, ThreeHundredConnectionsAtOnceAreAllServed) {
  TestFolder folder;
  const std::uint64_t size = 8 * 1024 * 1024;
  write_file(folder.file("long.mp4"), pattern_bytes(0, size));
  LogCapture log;
  VideoServerOptions options;
  options.log = log.sink();
  std::uint16_t port = launch_video_server(options);

  // Every request is sent before any answer is read, and the answers are read side by side:
  // each range larger than what the socket buffers hold, so the server must go back and forth.
  constexpr int kConnections = 300;
  constexpr std::uint64_t kRange = 96 * 1024;
  std::map<int, int> index_of;  // descriptor → connection number
  std::map<int, std::string> received;
  for (int i = 0; i < kConnections; ++i) {
    int fd = connect_loopback(port);
    ASSERT_GE(fd, 0) << i;
    const std::uint64_t first = (static_cast<std::uint64_t>(i) * 26699) % (size - kRange);
    send_text(fd, range_request(port, folder.file("long.mp4"), first, first + kRange - 1));
    index_of[fd] = i;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<pollfd> open;
  for (auto& [fd, i] : index_of) open.push_back({fd, POLLIN, 0});
  char buffer[65536];
  while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
    ASSERT_GE(::poll(open.data(), open.size(), 1000), 0);
    for (std::size_t k = 0; k < open.size();) {
      if (open[k].revents == 0) {
        ++k;
        continue;
      }
      ssize_t n = ::recv(open[k].fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        received[open[k].fd].append(buffer, static_cast<std::size_t>(n));
        open[k++].revents = 0;
        continue;
      }
      ::close(open[k].fd);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  EXPECT_TRUE(open.empty()) << open.size() << " connections unfinished";
  for (auto& [fd, i] : index_of) {
    const std::uint64_t first = (static_cast<std::uint64_t>(i) * 26699) % (size - kRange);
    const std::string& answer = received[fd];
    ASSERT_EQ(status_line(answer), "HTTP/1.1 206 Partial Content") << i;
    ASSERT_TRUE(body_of(answer) == pattern_bytes(first, kRange)) << i;
  }
  EXPECT_FALSE(log.has_line_containing("connection error"));
}

class StalledReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(folder_.file("long.mp4"), pattern_bytes(0, kSize));
    write_file(folder_.file("clip.mp4"), pattern_bytes(0, 1000));
  }
  void launch(std::size_t places, std::chrono::milliseconds write_timeout) {
    VideoServerOptions options;
    options.max_connections = places;
    options.write_timeout = write_timeout;
    options.log = log_.sink();
    port_ = launch_video_server(options);
  }
  // A connection that asks for much, reads its answer's head and then nothing more, and so
  // holds a place. The server's loops take connections side by side, so a request sent just
  // before can still hold the last place and this one is refused; it asks again then.
  // `start` is what was read of the answer.
  int stall_in_a_place(std::string& start) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const int fd = stalled_reader(port_, range_request(port_, folder_.file("long.mp4"), 0, kSize - 1));
      if (fd < 0) return fd;
      start = read_head(fd);
      if (status_line(start) == "HTTP/1.1 206 Partial Content" || std::chrono::steady_clock::now() >= give_up)
        return fd;
      ::close(fd);
    }
  }
  std::string ask_small() {
    return raw_exchange(port_, range_request(port_, folder_.file("clip.mp4"), 10, 19));
  }
  // Asks until the answer has this status line (a place given back shows a moment later) or
  // ten seconds pass.
  std::string ask_small_until(const std::string& status) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string answer;
    while (status_line(answer) != status && std::chrono::steady_clock::now() < give_up) answer = ask_small();
    return answer;
  }

  static constexpr std::uint64_t kSize = 32 * 1024 * 1024;
  // Longer than anything these tests wait for: no reader is let go by the clock, however
  // loaded the machine.
  static constexpr std::chrono::milliseconds kNeverLetGo = std::chrono::minutes(2);
  static constexpr std::chrono::milliseconds kLetGoSoon{600};
  TestFolder folder_;
  LogCapture log_;
  std::uint16_t port_ = 0;
};

TEST_F(StalledReaders, HoldUpNobodyAndKeepTheirPlacesUntilTheyGo) {
  launch(24, kNeverLetGo);
  // More stalled answers than the server has threads.
  std::vector<int> stalled;
  std::string head;
  for (int i = 0; i < 23; ++i) {
    stalled.push_back(stall_in_a_place(head));
    ASSERT_EQ(status_line(head), "HTTP/1.1 206 Partial Content") << i;
  }
  // Nobody waits on them: the one place left serves a request at once.
  EXPECT_EQ(body_of(ask_small()), pattern_bytes(10, 10));
  // With one more held, a further connection is over the cap.
  stalled.push_back(stall_in_a_place(head));
  ASSERT_EQ(status_line(head), "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(status_line(ask_small_until("HTTP/1.1 503 Service Unavailable")),
            "HTTP/1.1 503 Service Unavailable");
  for (int fd : stalled) ::close(fd);
  EXPECT_EQ(body_of(ask_small_until("HTTP/1.1 206 Partial Content")), pattern_bytes(10, 10));
  EXPECT_FALSE(log_.has_line_containing("connection error"));
}

TEST_F(StalledReaders, AReaderLetGoAtTheWriteTimeOutFreesItsPlaceAndGetsTheStartOfItsAnswer) {
  launch(1, kLetGoSoon);
  std::string got;
  int fd = stall_in_a_place(got);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(status_line(got), "HTTP/1.1 206 Partial Content");
  // The only place is the stalled reader's: another request is served once it is let go.
  ASSERT_EQ(status_line(ask_small_until("HTTP/1.1 206 Partial Content")), "HTTP/1.1 206 Partial Content");
  got += read_until_closed(fd);
  ::close(fd);
  const std::string body = body_of(got);
  EXPECT_LT(body.size(), kSize);
  EXPECT_TRUE(body == pattern_bytes(0, body.size()));
  EXPECT_FALSE(log_.has_line_containing("connection error"));
}

}  // namespace
}  // namespace pacewise::testing
