// Load client for the video server benchmark: byte-range requests over loopback, one
// request per connection (as the video server answers them), timed with a steady clock.
//
//   range_client throughput <port> <url-path> <file-size> <connections> <requests-each>
//   range_client first-byte <port> <url-path> <file-size> <requests>
//
// Prints one JSON object. Every answer is checked for its status and its length.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Length of each range in the throughput run, and the margin that both modes keep between a random
// start and the end of the file.
constexpr std::uint64_t kMiB = 1024 * 1024;

// The size comes from the command line and is not asked of the server; random starts are drawn
// from it, so it has to match the file behind the path.
struct Target {
  std::uint16_t port;
  std::string path;
  std::uint64_t size;
};

// Ends the whole process, even when a worker thread calls it. The JSON is printed after the last
// request, so a failed run leaves none.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "range_client: %s\n", what.c_str());
  std::exit(1);
}

int connect_to(std::uint16_t port) {
  // A failed socket call gives -1, which connect then refuses, so both failures end in the die
  // below.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    die(std::string("connect: ") + std::strerror(errno));
  // Without Nagle's delay the small request leaves at once and adds no wait to the measured time.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void send_request(int fd, const Target& t, const std::string& range) {
  std::string request = "GET " + t.path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(t.port) +
                        "\r\nRange: bytes=" + range + "\r\nConnection: close\r\n\r\n";
  // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would kill the
  // client. A partial send counts as a failure too, since the request is not resumed.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    die("send");
}

// Reads the head; answers the body bytes that came with it. Checks for 206.
std::size_t read_head(int fd, std::vector<char>& buffer, std::size_t& head_end) {
  std::size_t have = 0;
  for (;;) {
    ssize_t n = ::recv(fd, buffer.data() + have, buffer.size() - have, 0);
    if (n <= 0) die("connection closed before the head ended");
    have += static_cast<std::size_t>(n);
    // The search covers everything received so far, so a blank line split between two reads is
    // still found.
    std::string_view seen(buffer.data(), have);
    auto end = seen.find("\r\n\r\n");
    if (end != std::string_view::npos) {
      if (seen.substr(0, 12) != "HTTP/1.1 206")
        die("unexpected answer: " + std::string(seen.substr(0, seen.find('\r'))));
      // With the blank line at offset 196, head_end is 200; if 1000 bytes have arrived, the other
      // 800 are body and must be counted by the caller.
      head_end = end + 4;
      return have - head_end;
    }
    if (have == buffer.size()) die("head too long");
  }
}

// Linear congruential step that relies on unsigned wrap-around modulo 2^64. The low bits of such a
// generator repeat soonest, so the shift drops 11 of them and leaves 53.
std::uint64_t next_random(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return state >> 11;
}

void throughput(const Target& t, int connections, int requests_each) {
  std::atomic<std::uint64_t> bytes{0};
  auto begin = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      std::vector<char> buffer(256 * 1024);
      // The seed depends on the thread's index alone, so threads follow different sequences while
      // a repeated run asks for the same offsets.
      std::uint64_t seed = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(c + 1);
      for (int i = 0; i < requests_each; ++i) {
        // main demands at least 2 MiB, so the divisor is never zero. The largest start is size - 1
        // MiB - 1, which puts the last requested byte at size - 2, inside the file.
        std::uint64_t start = next_random(seed) % (t.size - kMiB);
        int fd = connect_to(t.port);
        send_request(fd, t, std::to_string(start) + "-" + std::to_string(start + kMiB - 1));
        std::size_t head_end = 0;
        std::uint64_t body = read_head(fd, buffer, head_end);
        for (;;) {
          ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
          // The end of the connection marks the end of the body. A receive error also leaves the
          // loop here and shows up as a wrong length below.
          if (n <= 0) break;
          body += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
        if (body != kMiB) die("short body: " + std::to_string(body));
        bytes += body;
      }
    });
  }
  for (auto& th : threads) th.join();
  double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // The time spans thread start, connecting and all transfers: 100 requests in 0.5 s print 200.0
  // MiB per second.
  std::printf("{\"mib_per_second\": %.1f, \"requests\": %d, \"seconds\": %.3f}\n",
              static_cast<double>(bytes) / kMiB / seconds, connections * requests_each, seconds);
}

// A seek as a media element makes it: a new connection asking for an open range far into
// the file; timed from the connect to the first byte of the body.
void first_byte(const Target& t, int requests) {
  std::vector<double> micros;
  std::vector<char> buffer(64 * 1024);
  std::uint64_t seed = 42;
  for (int i = 0; i < requests; ++i) {
    std::uint64_t start = next_random(seed) % (t.size - kMiB);
    auto begin = Clock::now();
    int fd = connect_to(t.port);
    send_request(fd, t, std::to_string(start) + "-");
    std::size_t head_end = 0;
    std::size_t body = read_head(fd, buffer, head_end);
    // Skipped when the first body bytes came in the same read as the head.
    while (body == 0) {
      ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) die("no body");
      body = static_cast<std::size_t>(n);
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    // A zero linger time makes close reset the connection, so the rest of the open range is not
    // transferred while the next request is timed. The sample has already been taken at this
    // point.
    linger reset{1, 0};  // the player drops the rest
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
  }
  // The quantiles below are read by position, so the times must be in order. The position is cut
  // to a whole number: with 100 samples the median is element 49 and p95 is element 94.
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
  };
  std::printf("{\"median_us\": %.1f, \"p95_us\": %.1f, \"requests\": %d}\n", at(0.5), at(0.95), requests);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) die("usage: see the comment at the top of range_client.cpp");
  std::string mode = argv[1];
  Target t{static_cast<std::uint16_t>(std::atoi(argv[2])), argv[3], std::strtoull(argv[4], nullptr, 10)};
  // Keeps size - kMiB at 1 MiB or more, which the choice of a random start in both modes divides
  // by.
  if (t.size < 2 * kMiB) die("the file must be at least 2 MiB");
  if (mode == "throughput" && argc == 7)
    throughput(t, std::atoi(argv[5]), std::atoi(argv[6]));
  else if (mode == "first-byte")
    first_byte(t, std::atoi(argv[5]));
  else
    die("unknown mode " + mode);
  return 0;
}
