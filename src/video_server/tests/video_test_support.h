#pragma once
// Shared pieces of the video server tests: pattern files, a log sink that keeps lines,
// raw socket exchanges and a libcurl client.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/testing/test_folder.h"
#include "video_server/local_video_server.h"

namespace pacewise::testing {

// Byte i of a pattern file is (i * 7 + i / 251) mod 256: ranges at any offset differ.
inline std::string pattern_bytes(std::uint64_t offset, std::uint64_t count) {
  std::string s(count, '\0');
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t k = offset + i;
    s[i] = static_cast<char>((k * 7 + k / 251) & 0xFF);
  }
  return s;
}

class LogCapture {
 public:
  VideoLogSink sink() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
      changed_.notify_all();
    };
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool contains(const std::string& line) {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l == line) return true;
    return false;
  }
  bool has_line_containing(const std::string& part) {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Lines written after the answer (connection errors) arrive a moment later.
  bool wait_for_line_containing(const std::string& part,
                                std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
      return false;
    });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// The status line and the body of a raw answer.
inline std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

inline std::string body_of(const std::string& answer) {
  auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// `receive_buffer` (bytes, 0 for the default) is set before connecting, so the window the
// server sees is small from the start.
inline int connect_loopback(std::uint16_t port, int receive_buffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline void send_text(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close early (refusals): what it sent still counts
    sent += static_cast<std::size_t>(n);
  }
}

// What the server sends until `done(received)` holds, it closes, or `limit` passes.
template <class Done>
std::string read_until(int fd, Done done, std::chrono::milliseconds limit) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + limit;
  char buf[65536];
  while (!done(out)) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

inline std::string read_until_closed(int fd, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return read_until(
      fd, [](const std::string&) { return false; }, limit);
}

// An answer's head, with whatever of its body came along.
inline std::string read_head(int fd, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return read_until(
      fd, [](const std::string& got) { return got.find("\r\n\r\n") != std::string::npos; }, limit);
}

// One raw request: what the server answered before closing.
inline std::string raw_exchange(std::uint16_t port, const std::string& request) {
  int fd = connect_loopback(port);
  if (fd < 0) return "connect failed";
  send_text(fd, request);
  std::string answer = read_until_closed(fd);
  ::close(fd);
  return answer;
}

inline std::string host_header(std::uint16_t port) {
  return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// The request path the page builds: the absolute path percent-encoded as one segment.
inline std::string video_url_path(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

struct HttpAnswer {
  long status = 0;
  std::vector<std::string> head;  // header lines without CR LF, status line first
  std::string body;
  std::string error;  // curl's failure text, empty when it completed

  std::string header(const std::string& name) const {
    for (std::size_t i = 1; i < head.size(); ++i) {
      auto colon = head[i].find(':');
      if (colon == std::string::npos) continue;
      if (strcasecmp(head[i].substr(0, colon).c_str(), name.c_str()) == 0) {
        auto v = head[i].substr(colon + 1);
        while (!v.empty() && v.front() == ' ') v.erase(0, 1);
        return v;
      }
    }
    return "";
  }
};

// A real HTTP client (libcurl) asking the server, with extra header lines as given.
inline HttpAnswer curl_request(const std::string& url, const std::vector<std::string>& headers = {},
                               const std::string& method = "GET") {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (auto& h : headers) list = curl_slist_append(list, h.c_str());
  auto on_body = +[](char* p, size_t size, size_t n, void* user) -> size_t {
    static_cast<HttpAnswer*>(user)->body.append(p, size * n);
    return size * n;
  };
  auto on_header = +[](char* p, size_t size, size_t n, void* user) -> size_t {
    std::string line(p, size * n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) static_cast<HttpAnswer*>(user)->head.push_back(line);
    return size * n;
  };
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  if (method == "HEAD")
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  else if (method != "GET")
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) answer.error = curl_easy_strerror(rc);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return answer;
}

}  // namespace pacewise::testing
