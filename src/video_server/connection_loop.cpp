#include "video_server/connection_loop.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "video_server/server_texts.h"
#include "video_server/video_answer.h"

namespace pacewise {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How soon a server filling up shortens the head deadlines of connections already waiting.
constexpr milliseconds kBusyCheckInterval{250};
// Unread request bytes at the close are taken in for this long (and up to this much):
// closing with them unread would reset the connection and could wipe the answer from the
// client's buffer before it is read.
constexpr milliseconds kDrainTime{250};
constexpr std::size_t kDrainLimit = 1024 * 1024;
// One connection sends at most this much per turn, so that the fast reader of a long answer
// holds up no other connection of its loop.
constexpr std::uint64_t kSendTurn = 2 * 1024 * 1024;
constexpr int kAcceptsPerWake = 64;
constexpr int kEventsPerWait = 128;
constexpr milliseconds kFirstAcceptPause{5}, kLongestAcceptPause{1000};

enum class Phase { reading, sending, draining };

struct Connection {
  Connection(platform::UniqueFd s, const RequestLimits& limits, Clock::time_point now)
      : socket(std::move(s)), parser(limits), started(now), deadline(now + limits.read_timeout) {}

  platform::UniqueFd socket;
  Phase phase = Phase::reading;
  RequestHeadParser parser;
  Clock::time_point started;
  // Of the phase: the head's arrival, the write's next progress, the drain's end.
  Clock::time_point deadline;
  VideoAnswer answer;
  std::size_t text_sent = 0;
  std::uint64_t written = 0;  // to the socket, head and body
  std::uint64_t taken = 0;    // of that, by the client, when last looked at
  std::size_t drained = 0;
  bool watching_writes = false;
  bool queued = false;  // in the list of connections that go on sending at once
};

// Answered at once without waiting: a fresh socket's buffer takes it. What the client sent
// already is read first and the write side is shut before the close, as in a drain.
void refuse_busy(platform::UniqueFd fd, const VideoServerShared& shared) {
  shared.context.write_refusal("503 Service Unavailable: " + std::to_string(shared.max_connections) +
                               " connections open");
  char sink[8192];
  for (int reads = 0; reads < 8 && ::recv(fd.get(), sink, sizeof sink, MSG_DONTWAIT) > 0; ++reads) {
  }
  const std::string answer = plain_answer(503, "Service Unavailable").text;
  (void)::send(fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd.get(), SHUT_WR);
  for (int reads = 0; reads < 8 && ::recv(fd.get(), sink, sizeof sink, MSG_DONTWAIT) > 0; ++reads) {
  }
}

class ConnectionLoop {
 public:
  ConnectionLoop(std::shared_ptr<VideoServerShared> shared, platform::UniqueFd epoll)
      : shared_(std::move(shared)), context_(shared_->context), epoll_(std::move(epoll)) {}

  [[noreturn]] void run() {
    watch_listener();
    epoll_event events[kEventsPerWait];
    for (;;) {
      const int n = ::epoll_wait(epoll_.get(), events, kEventsPerWait, wait_time());
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == shared_->listener.get()) {
          accept_connections();
        } else if (auto found = connections_.find(fd); found != connections_.end()) {
          step(*found->second);
        }
      }
      go_on_sending();
      const auto now = Clock::now();
      if (listener_paused_ && now >= resume_accepts_at_) watch_listener();
      if (now >= next_check_) check_deadlines(now);
    }
  }

 private:
  int wait_time() const {
    if (!queued_.empty()) return 0;
    auto due = next_check_;
    if (listener_paused_) due = std::min(due, resume_accepts_at_);
    if (due == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<milliseconds>(due - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
  }

  void note_deadline(Clock::time_point at) { next_check_ = std::min(next_check_, at); }

  void watch_listener() {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLEXCLUSIVE;  // one loop woken per connection, not all
    event.data.fd = shared_->listener.get();
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, shared_->listener.get(), &event) == 0) {
      listener_paused_ = false;
      return;
    }
    context_.write_log("accept error: " + system_error_text(errno));
    resume_accepts_at_ = Clock::now() + kLongestAcceptPause;
  }

  void accept_connections() {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
      platform::UniqueFd fd(
          ::accept4(shared_->listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!fd) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) pause_accepts(errno);
        return;
      }
      if (shared_->accept_failing.load(std::memory_order_relaxed) &&
          shared_->accept_failing.exchange(false, std::memory_order_relaxed)) {
        std::lock_guard lock(shared_->accept_mutex);
        shared_->accept_pause = kFirstAcceptPause;
      }
      if (shared_->open_connections.fetch_add(1, std::memory_order_acq_rel) >= shared_->max_connections) {
        shared_->open_connections.fetch_sub(1, std::memory_order_acq_rel);
        refuse_busy(std::move(fd), *shared_);
        continue;
      }
      add(std::move(fd));
    }
  }

  void pause_accepts(int error) {
    const auto now = Clock::now();
    {
      std::lock_guard lock(shared_->accept_mutex);
      if (now >= shared_->resume_accepts_at) {  // the first loop to meet the error says so
        context_.write_log("accept error: " + system_error_text(error));
        shared_->resume_accepts_at = now + shared_->accept_pause;
        shared_->accept_pause = std::min<milliseconds>(shared_->accept_pause * 2, kLongestAcceptPause);
        shared_->accept_failing.store(true, std::memory_order_relaxed);
      }
      resume_accepts_at_ = shared_->resume_accepts_at;
    }
    (void)::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, shared_->listener.get(), nullptr);
    listener_paused_ = true;
  }

  void add(platform::UniqueFd fd) {
    const auto now = Clock::now();
    const int number = fd.get();
    auto connection = std::make_unique<Connection>(std::move(fd), context_.limits, now);
    if (is_busy())
      connection->deadline = std::min(connection->deadline, now + context_.limits.busy_read_timeout);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLET;
    event.data.fd = number;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, number, &event) != 0) {
      context_.write_log("connection error: " + system_error_text(errno));
      shared_->open_connections.fetch_sub(1, std::memory_order_acq_rel);
      return;
    }
    note_deadline(connection->deadline);
    if (context_.limits.busy) note_deadline(now + kBusyCheckInterval);
    Connection& added = *connection;
    connections_.emplace(number, std::move(connection));
    read_head(added);  // the request often arrives with the connection
  }

  bool is_busy() const { return context_.limits.busy && context_.limits.busy(); }

  void step(Connection& c) {
    switch (c.phase) {
      case Phase::reading:
        return read_head(c);
      case Phase::sending:
        return send_more(c);
      case Phase::draining:
        return drain(c);
    }
  }

  // Every function below may end the connection: none touches `c` after calling one that does.

  void read_head(Connection& c) {
    char chunk[16384];
    for (;;) {
      const ssize_t n = ::recv(c.socket.get(), chunk, sizeof chunk, 0);
      if (n > 0) {
        if (c.parser.take({chunk, static_cast<std::size_t>(n)})) break;
        continue;
      }
      if (n == 0) {
        c.parser.end_of_stream();
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // more to come
      c.parser.fail(system_error_text(errno));
      break;
    }
    answer_head(c);
  }

  void answer_head(Connection& c) {
    switch (c.parser.outcome()) {
      case HeadOutcome::nothing:
        return finish(c);
      case HeadOutcome::failed:
        context_.write_log("connection error: " + c.parser.error());
        return finish(c);
      case HeadOutcome::line_too_long:
        context_.write_refusal("414 request line too long");
        return start_sending(c, plain_answer(414, "URI Too Long"));
      case HeadOutcome::headers_too_large:
        context_.write_refusal("431 request headers too large");
        return start_sending(c, plain_answer(431, "Request Header Fields Too Large"));
      case HeadOutcome::timed_out:
        context_.write_refusal("408 request not received in time");
        return start_sending(c, plain_answer(408, "Request Timeout"));
      case HeadOutcome::complete:
        break;
    }
    // The head goes out corked with the body's first bytes; the body's last bytes must not
    // wait for an acknowledgement.
    int one = 1;
    (void)::setsockopt(c.socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    start_sending(c, answer_video_request(c.parser.head(), context_));
  }

  void start_sending(Connection& c, VideoAnswer answer) {
    c.answer = std::move(answer);
    c.phase = Phase::sending;
    c.deadline = Clock::now() + context_.write_timeout;
    note_deadline(c.deadline);
    send_more(c);
  }

  void send_more(Connection& c) {
    const int fd = c.socket.get();
    VideoAnswer& a = c.answer;
    bool progressed = false;
    while (c.text_sent < a.text.size()) {
      const int flags = MSG_NOSIGNAL | (a.count > 0 ? MSG_MORE : 0);
      const ssize_t n = ::send(fd, a.text.data() + c.text_sent, a.text.size() - c.text_sent, flags);
      if (n >= 0) {
        c.text_sent += static_cast<std::size_t>(n);
        c.written += static_cast<std::uint64_t>(n);
        progressed = true;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return wait_for_room(c, progressed);
      } else if (errno != EINTR) {
        context_.write_log("connection error: " + system_error_text(errno));
        return finish(c);
      }
    }
    // The kernel copies from the page cache to the socket; no byte passes through this process.
    // sendfile takes no MSG_NOSIGNAL: SIGPIPE is ignored process-wide by the server's start.
    std::uint64_t turn = kSendTurn;
    while (a.count > 0) {
      if (turn == 0) return queue(c);
      off_t position = static_cast<off_t>(a.offset);
      const ssize_t n =
          ::sendfile(fd, a.file.get(), &position, static_cast<std::size_t>(std::min(a.count, turn)));
      if (n > 0) {
        a.offset += static_cast<std::uint64_t>(n);
        a.count -= static_cast<std::uint64_t>(n);
        c.written += static_cast<std::uint64_t>(n);
        turn -= std::min(turn, static_cast<std::uint64_t>(n));
        progressed = true;
      } else if (n == 0) {  // the file shrank since its length was read
        context_.write_log(a.shown_path + " ended during the transfer: " + std::to_string(a.count) +
                           " B not sent");
        return finish(c);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return wait_for_room(c, progressed);
      } else if (errno == EPIPE || errno == ECONNRESET) {
        return finish(c);  // the client went away: nothing to say
      } else if (errno != EINTR) {
        context_.write_log("connection error: reading " + a.shown_path + ": " + system_error_text(errno));
        return finish(c);
      }
    }
    finish(c);
  }

  void wait_for_room(Connection& c, bool progressed) {
    if (progressed) c.deadline = Clock::now() + context_.write_timeout;
    if (c.watching_writes) return;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLET;
    event.data.fd = c.socket.get();
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c.socket.get(), &event) != 0) {
      context_.write_log("connection error: " + system_error_text(errno));
      return close(c);
    }
    c.watching_writes = true;
  }

  void queue(Connection& c) {
    c.deadline = Clock::now() + context_.write_timeout;
    if (!c.queued) queued_.push_back(c.socket.get());
    c.queued = true;
  }

  void go_on_sending() {
    std::vector<int> turn;
    turn.swap(queued_);
    for (int fd : turn) {
      auto found = connections_.find(fd);
      if (found == connections_.end() || !found->second->queued) continue;
      found->second->queued = false;
      if (found->second->phase == Phase::sending) send_more(*found->second);
    }
  }

  void finish(Connection& c) {
    int unread = 0;
    if (::ioctl(c.socket.get(), FIONREAD, &unread) != 0 || unread == 0) return close(c);
    ::shutdown(c.socket.get(), SHUT_WR);
    c.phase = Phase::draining;
    c.answer = {};
    c.deadline = Clock::now() + kDrainTime;
    note_deadline(c.deadline);
    drain(c);
  }

  void drain(Connection& c) {
    char sink[16384];
    while (c.drained < kDrainLimit) {
      const ssize_t n = ::recv(c.socket.get(), sink, sizeof sink, 0);
      if (n > 0) {
        c.drained += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        break;  // the client closed its side, or the connection failed
      }
    }
    close(c);
  }

  void close(Connection& c) {
    const int fd = c.socket.get();
    if (c.queued) std::erase(queued_, fd);
    connections_.erase(fd);  // closes the socket and the file
    shared_->open_connections.fetch_sub(1, std::memory_order_acq_rel);
  }

  void check_deadlines(Clock::time_point now) {
    next_check_ = Clock::time_point::max();
    const bool busy = is_busy();
    bool reading = false;
    std::vector<int> due;
    for (auto& [fd, c] : connections_) {
      if (c->phase == Phase::reading) {
        reading = true;
        // Once shortened, a deadline stays short: the places others free must not lengthen it.
        if (busy) c->deadline = std::min(c->deadline, c->started + context_.limits.busy_read_timeout);
      }
      if (c->deadline <= now)
        due.push_back(fd);
      else
        note_deadline(c->deadline);
    }
    if (reading && context_.limits.busy) note_deadline(now + kBusyCheckInterval);
    for (int fd : due)
      if (auto found = connections_.find(fd); found != connections_.end()) expire(*found->second);
  }

  void expire(Connection& c) {
    switch (c.phase) {
      case Phase::reading:
        c.parser.time_out();
        return answer_head(c);
      case Phase::sending:
        if (client_took_more(c)) {
          c.deadline = Clock::now() + context_.write_timeout;
          return note_deadline(c.deadline);
        }
        // A client that stops reading the body is let go quietly; one that never takes the
        // head is worth a line.
        if (c.text_sent < c.answer.text.size()) context_.write_log("connection error: write timed out");
        return finish(c);
      case Phase::draining:
        return close(c);
    }
  }

  // The kernel wakes a writer only once a third of the send buffer is free; a grown buffer
  // takes a player reading at the video's bit rate longer than the write time-out to
  // empty, so the time-out counts from the client's last read, seen in the send queue.
  static bool client_took_more(Connection& c) {
    int queued = 0;
    if (::ioctl(c.socket.get(), SIOCOUTQ, &queued) != 0 || queued < 0) return false;
    const std::uint64_t taken = c.written - std::min(c.written, static_cast<std::uint64_t>(queued));
    if (taken <= c.taken) return false;
    c.taken = taken;
    return true;
  }

  std::shared_ptr<VideoServerShared> shared_;
  const VideoConnectionContext& context_;
  platform::UniqueFd epoll_;
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::vector<int> queued_;
  Clock::time_point next_check_ = Clock::time_point::max();
  bool listener_paused_ = true;
  Clock::time_point resume_accepts_at_{};
};

}  // namespace

void run_connection_loop(std::shared_ptr<VideoServerShared> shared, platform::UniqueFd epoll) {
  ConnectionLoop(std::move(shared), std::move(epoll)).run();
}

}  // namespace pacewise
