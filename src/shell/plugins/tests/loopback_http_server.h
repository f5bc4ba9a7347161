/*
 * Construction opens a listening socket and starts an accept thread, which gives each connection a
 * thread of its own. That thread parses the request, records it, and calls the handler with a
 * ResponseWriter on the same socket. The handler therefore runs off the test's thread, and several
 * calls may run at once. A mutex guards the recorded requests and the set of open sockets.
 * Destruction shuts the sockets down to wake blocked threads, then joins them.
 */
#pragma once
// A small real HTTP/1.1 server on 127.0.0.1 (any free port) for the http plugin's tests. Each
// connection runs on its own thread and serves one request; the test's handler writes the raw
// response, so it can stream, stall or break off a body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pacewise::shell::testing {

struct SeenRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), or "" when there is none.
  std::string header(std::string_view name) const {
    for (const auto& [n, v] : headers)
      if (equal_ignoring_case(n, name)) return v;
    return {};
  }
  bool has_header(std::string_view name) const {
    for (const auto& [n, v] : headers)
      if (equal_ignoring_case(n, name)) return true;
    return false;
  }
  static bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char matters because tolower is undefined for negative char values
    // other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
};

class ResponseWriter {
 public:
  explicit ResponseWriter(int fd) : fd_(fd) {}
  // False once the client has gone away.
  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
      // turns a closed connection into an error return; otherwise SIGPIPE would end the test
      // process.
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // A complete response with Content-Length and Connection: close.
  bool respond(int status, std::string_view reason,
               const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const auto& [n, v] : headers) head += n + ": " + v + "\r\n";
    // Added after the caller's headers, so a Content-Length passed in there would be sent twice.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return write(head) && write(body);
  }
  // Waits until the client closes its side (or `ms` pass); true when it did.
  bool wait_for_client_close(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // Bytes the client still sends are read and dropped, and each such read starts the wait of
    // `ms` afresh. End of stream and a receive error both count as closed.
    while (::poll(&p, 1, ms) > 0) {
      char buf[256];
      if (::recv(fd_, buf, sizeof buf, 0) <= 0) return true;
    }
    return false;
  }

 private:
  // Borrowed: serve() closes it after the handler returns, so a writer must not be kept beyond
  // that call.
  int fd_;
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const SeenRequest&, ResponseWriter&)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket listens and the members the loop uses are initialized.
    accept_thread_ = std::thread([this] { accept_loop(); });
  }

  ~LoopbackHttpServer() {
    // Set before the shutdown, so that when accept fails the loop sees the flag and returns
    // instead of trying again.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    // Once this thread has ended, no connection or thread can be added, so the list below can be
    // walked without the lock.
    accept_thread_.join();
    {
      std::lock_guard lock(mutex_);
      // Wakes threads blocked on their socket but leaves the closing to serve(). A handler that
      // waits on something else has to finish by itself, or the join below blocks.
      for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined outside the lock, because serve() takes the mutex on its way out and would deadlock.
    for (auto& t : connection_threads_) t.join();
    ::close(listen_fd_);
  }

  int port() const { return port_; }
  std::string url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
  }
  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      std::lock_guard lock(mutex_);
      open_fds_.insert(fd);
      connection_threads_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    SeenRequest request;
    if (read_request(fd, request)) {
      {
        // Recorded before the handler runs, so a test that has received a response also finds its
        // request in requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      ResponseWriter writer(fd);
      handler_(request, writer);
    }
    // Erasing and closing under one lock keeps the destructor from shutting down a descriptor
    // number that is already closed and perhaps reused.
    std::lock_guard lock(mutex_);
    open_fds_.erase(fd);
    ::close(fd);
  }

  static bool read_request(int fd, SeenRequest& request) {
    std::string data;
    char buf[16384];
    std::size_t head_end;
    // The whole buffer is searched after each read, since the blank line may be split between two
    // reads.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      data.append(buf, static_cast<std::size_t>(n));
    }
    std::string_view head(data.data(), head_end);
    auto line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    auto sp1 = request_line.find(' ');
    auto sp2 = request_line.find(' ', sp1 + 1);
    request.method = std::string(request_line.substr(0, sp1));
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target starts at 4 and is 6 - 3 - 1
    // = 2 characters long.
    request.target = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
    // With no header lines line_end is npos, and adding 2 would wrap round to 1; starting at the
    // end skips the loop instead.
    std::size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      auto end = head.find("\r\n", pos);
      if (end == std::string_view::npos) end = head.size();
      std::string_view line = head.substr(pos, end - pos);
      auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
      }
      pos = end + 2;
    }
    std::size_t length = 0;
    if (request.has_header("Content-Length")) length = std::stoul(request.header("Content-Length"));
    // Body bytes may have arrived along with the head; the 4 skips the blank line's "\r\n\r\n".
    // With a Content-Length of 10 and 3 bytes here, the loop reads until the other 7 are in.
    request.body = data.substr(head_end + 4);
    while (request.body.size() < length) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      request.body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while the accept thread reads it.
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;
  mutable std::mutex mutex_;
  std::set<int> open_fds_;
  std::vector<std::thread> connection_threads_;
  std::vector<SeenRequest> requests_;
};

}  // namespace pacewise::shell::testing
