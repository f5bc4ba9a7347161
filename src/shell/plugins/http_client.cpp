#include "shell/plugins/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "common/ascii_text.h"
#include "shell/plugins/base64.h"
#include "shell/plugins/http_response_head.h"

namespace pacewise::shell::http {

namespace {

// One answer carries at most this much of a body; a transfer pauses while more than
// kPauseAbove bytes wait for the page and resumes once it has read them down to kResumeBelow.
// Each answer is a round trip through the web view that costs far more than its bytes, so the
// pieces are large: a long session's data (over 100 MB) would otherwise take hundreds of them.
constexpr std::size_t kMaxChunk = 4 * 1024 * 1024;
constexpr std::size_t kPauseAbove = 16 * 1024 * 1024;
constexpr std::size_t kResumeBelow = 8 * 1024 * 1024;
constexpr long kMaxRedirects = 10;

// Replies collected while the lock is held and made once it is released (declare it before the lock).
class Deferred {
 public:
  Deferred() = default;
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;
  ~Deferred() {
    for (auto& call : calls_) call();
  }
  void resolve(CommandReply reply, std::string json_text) {
    calls_.push_back([reply = std::move(reply), text = std::move(json_text)] { reply.resolve(text); });
  }
  void reject(CommandReply reply, std::string error_text) {
    calls_.push_back([reply = std::move(reply), text = std::move(error_text)] { reply.reject(text); });
  }

 private:
  std::vector<std::function<void()>> calls_;
};

std::uint64_t body_size(const Request& request) {
  if (request.held_body) return request.held_body->size();
  return request.body ? request.body->size() : 0;
}

std::string duration_text(long ms) {
  if (ms == 1000) return "1 second";
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

bool has_header(const Request& request, std::string_view name) {
  for (const auto& [n, v] : request.headers)
    if (equals_ignoring_ascii_case(n, name)) return true;
  return false;
}

}  // namespace

struct Client::Impl {
  struct Transfer {
    Impl* owner = nullptr;
    std::uint64_t request_id = 0;
    Request request;

    // Worker thread only.
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ResponseHeadReader head_reader;
    bool head_seen = false;
    std::unique_ptr<BodyReader> body_reader;
    std::uint64_t progress_told = 0;
    // The watch of an upload (Request::reply_timeout_ms): when bytes last moved either way, and
    // since when the whole body is out without a reply; the reason when the watch ended it.
    curl_off_t last_sent = -1;
    curl_off_t last_received = -1;
    std::chrono::steady_clock::time_point last_moved;
    std::optional<std::chrono::steady_clock::time_point> body_sent_at;
    std::string watch_failure;

    // Guarded by Impl::mutex.
    bool head_ready = false;
    std::string head_json;
    std::uint64_t body_id = 0;
    std::optional<std::string> failure;
    bool finished = false;
    bool abandoned = false;
    bool paused = false;
    std::string buffered;
    std::optional<CommandReply> pending_send;
    std::optional<CommandReply> pending_read;
  };
  using TransferPtr = std::shared_ptr<Transfer>;
  enum class Op { start, abort, resume };

  std::filesystem::path cookie_file;
  long stall_seconds = kStallSeconds;
  long request_stall_seconds = kRequestStallSeconds;
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  CURL* cookie_keeper = nullptr;  // holds the cookie file names of the shared store

  std::mutex mutex;
  std::uint64_t next_id = 1;
  std::unordered_map<std::uint64_t, TransferPtr> requests;
  std::unordered_map<std::uint64_t, TransferPtr> bodies;
  std::vector<std::pair<Op, TransferPtr>> ops;
  bool stopping = false;

  std::unordered_map<Transfer*, TransferPtr> active;  // worker thread only
  std::vector<TransferPtr> awaiting_body;             // worker thread only: held bodies still being made
  std::thread worker;

  void post_locked(Op op, TransferPtr t) {
    ops.emplace_back(op, std::move(t));
    curl_multi_wakeup(multi);
  }

  // --- called with the lock held ---

  void publish_head_locked(Transfer& t, long status, const ResponseHead& head, Deferred& out) {
    t.head_seen = true;
    char* effective_url = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective_url);
    t.body_id = next_id++;
    t.head_json = response_head_json(status, head.has_status_line ? head.reason : std::string_view(),
                                     effective_url ? effective_url : t.request.url, head.headers, t.body_id);
    t.head_ready = true;
    if (t.abandoned) return;
    bodies[t.body_id] = active.at(&t);
    if (t.pending_send) {
      out.resolve(std::move(*t.pending_send), t.head_json);
      t.pending_send.reset();
      requests.erase(t.request_id);
    }
  }

  void publish_head_from_info_locked(Transfer& t, Deferred& out) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    publish_head_locked(t, status, t.head_reader.take(), out);
  }

  std::string take_chunk_locked(Transfer& t) {
    const std::size_t n = std::min(kMaxChunk, t.buffered.size());
    std::string chunk = base64_encode(std::string_view(t.buffered).substr(0, n));
    t.buffered.erase(0, n);
    if (t.paused && t.buffered.size() < kResumeBelow && !t.abandoned) {
      if (auto it = bodies.find(t.body_id); it != bodies.end()) {
        t.paused = false;
        post_locked(Op::resume, it->second);
      }
    }
    return chunk;
  }

  // Answers `reply` when the body has something to say; otherwise leaves it pending.
  void settle_read_locked(Transfer& t, CommandReply reply, Deferred& out) {
    if (!t.buffered.empty()) {
      // Base64 needs no escaping in JSON, so the piece is framed as it is instead of copied
      // through a JSON value and scanned again.
      out.resolve(std::move(reply), "{\"data\":\"" + take_chunk_locked(t) + "\",\"done\":false}");
    } else if (t.finished) {
      out.resolve(std::move(reply), nlohmann::json{{"data", ""}, {"done", true}}.dump());
      bodies.erase(t.body_id);
    } else if (t.failure) {
      out.reject(std::move(reply), *t.failure);
      bodies.erase(t.body_id);
    } else {
      t.pending_read = std::move(reply);
    }
  }

  // --- worker thread ---

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t total = size * count;
    if (t.head_seen) return total;  // trailers after the body
    if (!t.head_reader.add_line(std::string_view(data, total))) return total;

    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    const bool interim = status >= 100 && status < 200 && status != 101;
    // libcurl follows these by itself; the page sees only where the redirects end.
    const bool followed = status >= 300 && status < 400 && status != 304 && t.head_reader.head().has_location;
    ResponseHead head = t.head_reader.take();
    if (interim || followed) return total;
    Deferred out;
    std::lock_guard lock(t.owner->mutex);
    t.owner->publish_head_locked(t, status, head, out);
    return total;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    Impl& self = *t.owner;
    const std::size_t total = size * count;
    Deferred out;
    std::lock_guard lock(self.mutex);
    if (t.abandoned) return total == 0 ? 0 : CURL_WRITEFUNC_ERROR;
    if (!t.head_seen) self.publish_head_from_info_locked(t, out);
    if (t.buffered.size() >= kPauseAbove) {
      t.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    t.buffered.append(data, total);
    if (t.pending_read) {
      CommandReply reply = std::move(*t.pending_read);
      t.pending_read.reset();
      self.settle_read_locked(t, std::move(reply), out);
    }
    return total;
  }

  static std::size_t on_read(char* out, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    return t.body_reader->read(out, size * count);
  }

  // A redirect or an authentication round sends the body again from its start.
  static int on_seek(void* user, curl_off_t offset, int origin) {
    auto& t = *static_cast<Transfer*>(user);
    if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    t.body_reader = t.request.held_body->open();
    return CURL_SEEKFUNC_OK;
  }

  // Tells the page at most about every hundredth of the body, and its end.
  static void tell_progress(Transfer& t, curl_off_t sent) {
    const std::uint64_t total = body_size(t.request);
    const std::uint64_t now = sent < 0 ? 0 : static_cast<std::uint64_t>(sent);
    if (now == t.progress_told || (now < total && now - t.progress_told < total / 100)) return;
    t.progress_told = now;
    t.request.on_upload_progress(now, total);
  }

  // An upload's limits in place of libcurl's low-speed limit, which would also end the wait for
  // a reply that the service is still working on: the stall limit while the body goes out and
  // while the reply is read, the reply limit once the whole body is out and no head has come.
  bool upload_may_go_on(Transfer& t, curl_off_t sent, curl_off_t received) const {
    const auto now = std::chrono::steady_clock::now();
    if (sent != t.last_sent || received != t.last_received) {
      t.last_sent = sent;
      t.last_received = received;
      t.last_moved = now;
    }
    const bool awaiting_reply =
        !t.head_seen && sent >= 0 && static_cast<std::uint64_t>(sent) >= body_size(t.request);
    if (awaiting_reply) {
      t.last_moved = now;  // the reply's body then gets the whole stall time again
      if (!t.body_sent_at) t.body_sent_at = now;
      if (now - *t.body_sent_at < std::chrono::milliseconds(*t.request.reply_timeout_ms)) return true;
      t.watch_failure =
          "no reply within " + duration_text(*t.request.reply_timeout_ms) + " after the upload was sent";
      return false;
    }
    t.body_sent_at.reset();  // a redirect sends the body again
    if (now - t.last_moved < std::chrono::seconds(stall_seconds)) return true;
    t.watch_failure = "nothing was sent or received for " + duration_text(stall_seconds * 1000);
    return false;
  }

  static int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.request.on_upload_progress) tell_progress(t, sent);
    return t.request.reply_timeout_ms && !t.owner->upload_may_go_on(t, sent, received) ? 1 : 0;
  }

  // Failures below HTTP (no connection, DNS, TLS, a stalled service) reach the page as one text;
  // the log names the address and libcurl's reason too. The query is left out: it may carry ids.
  static std::string failure_detail(const Transfer& t, CURLcode code) {
    if (!t.watch_failure.empty()) return t.watch_failure;
    return t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
  }

  void log_failure(const Transfer& t, CURLcode code) const {
    const std::string& url = t.request.url;
    const std::string address = url.substr(0, url.find_first_of("?#"));
    std::fprintf(stderr, "[http] %s %s failed: %s (%s)\n", t.request.method.c_str(), address.c_str(),
                 failure_detail(t, code).c_str(), curl_easy_strerror(code));
  }

  std::string failure_text(const Transfer& t, CURLcode code) const {
    return "request to " + t.request.url + " failed: " + failure_detail(t, code);
  }

  bool configure(Transfer& t) {
    CURL* e = t.easy;
    const Request& r = t.request;
    bool ok = curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK;
    };
    set(CURLOPT_ERRORBUFFER, t.error);
    set(CURLOPT_URL, r.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TCP_KEEPALIVE, 1L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_SHARE, share);
    set(CURLOPT_COOKIEFILE, "");
    set(CURLOPT_HEADERFUNCTION, &Impl::on_header);
    set(CURLOPT_HEADERDATA, &t);
    set(CURLOPT_WRITEFUNCTION, &Impl::on_body);
    set(CURLOPT_WRITEDATA, &t);
    if (r.connect_timeout_ms) set(CURLOPT_CONNECTTIMEOUT_MS, *r.connect_timeout_ms);
    if (!r.reply_timeout_ms) {
      // Below one byte a second, either way, for the whole stall time: the service has stopped.
      set(CURLOPT_LOW_SPEED_LIMIT, 1L);
      set(CURLOPT_LOW_SPEED_TIME, request_stall_seconds);
    }
    if (r.on_upload_progress || r.reply_timeout_ms) {
      set(CURLOPT_NOPROGRESS, 0L);
      set(CURLOPT_XFERINFOFUNCTION, &Impl::on_progress);
      set(CURLOPT_XFERINFODATA, &t);
    }

    if (r.method == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else if (r.held_body) {
      t.body_reader = r.held_body->open();
      set(CURLOPT_POST, 1L);
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.held_body->size()));
      set(CURLOPT_READFUNCTION, &Impl::on_read);
      set(CURLOPT_READDATA, &t);
      set(CURLOPT_SEEKFUNCTION, &Impl::on_seek);
      set(CURLOPT_SEEKDATA, &t);
      if (r.method != "POST") set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else if (r.body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
      set(CURLOPT_POSTFIELDS, r.body->data());
      if (r.method != "POST") set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else if (r.method == "GET") {
      set(CURLOPT_HTTPGET, 1L);
    } else if (r.method == "POST") {
      set(CURLOPT_POST, 1L);
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    } else {
      set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }

    for (const auto& [name, value] : r.headers) {
      // "Name;" is libcurl's way of sending a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.header_list = curl_slist_append(t.header_list, line.c_str());
    }
    // libcurl would otherwise add headers the page did not ask for.
    if (!has_header(r, "Expect")) t.header_list = curl_slist_append(t.header_list, "Expect:");
    if ((r.body || r.held_body) && !has_header(r, "Content-Type"))
      t.header_list = curl_slist_append(t.header_list, "Content-Type:");
    set(CURLOPT_HTTPHEADER, t.header_list);
    return ok;
  }

  void begin(const TransferPtr& t) {
    {
      std::lock_guard lock(mutex);
      if (t->abandoned) return;
    }
    if (t->request.held_body && !t->request.held_body->ready()) {
      awaiting_body.push_back(t);
      return;
    }
    t->easy = curl_easy_init();
    if (t->easy && configure(*t) && curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
      active[t.get()] = t;
      return;
    }
    release(*t);
    Deferred out;
    std::lock_guard lock(mutex);
    t->failure = "request to " + t->request.url + " failed: the transfer could not be set up";
    if (t->pending_send) {
      out.reject(std::move(*t->pending_send), *t->failure);
      t->pending_send.reset();
      requests.erase(t->request_id);
    }
  }

  void release(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    curl_slist_free_all(t.header_list);
    t.header_list = nullptr;
  }

  void finish(Transfer& t, CURLcode result) {
    Deferred out;
    if (result == CURLE_OK && !t.head_seen) {
      std::lock_guard lock(mutex);
      publish_head_from_info_locked(t, out);
    }
    std::string failure = result == CURLE_OK ? std::string() : failure_text(t, result);
    const bool ended_here =
        result == CURLE_WRITE_ERROR || (result == CURLE_ABORTED_BY_CALLBACK && t.watch_failure.empty());
    if (result != CURLE_OK && !ended_here) log_failure(t, result);
    release(t);
    // The end of a body is told only once the cookie file holds what this transfer set.
    curl_easy_setopt(cookie_keeper, CURLOPT_COOKIELIST, "FLUSH");
    {
      std::lock_guard lock(mutex);
      if (result == CURLE_OK) {
        t.finished = true;
      } else if (!t.failure) {
        t.failure = std::move(failure);
      }
      if (!t.abandoned) {
        if (!t.head_ready && t.pending_send) {
          out.reject(std::move(*t.pending_send), *t.failure);
          t.pending_send.reset();
          requests.erase(t.request_id);
        } else if (t.head_ready && t.pending_read) {
          CommandReply reply = std::move(*t.pending_read);
          t.pending_read.reset();
          settle_read_locked(t, std::move(reply), out);
        }
      }
    }
    active.erase(&t);
  }

  void run() {
    for (;;) {
      std::vector<std::pair<Op, TransferPtr>> now;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        now.swap(ops);
      }
      for (auto& [op, t] : now) {
        switch (op) {
          case Op::start:
            begin(t);
            break;
          case Op::abort:
            if (active.count(t.get())) {
              release(*t);
              active.erase(t.get());
            }
            break;
          case Op::resume:
            if (active.count(t.get())) curl_easy_pause(t->easy, CURLPAUSE_CONT);
            break;
        }
      }
      // A transfer whose body is still being made starts once it is there (the poll below
      // wakes at least every second); one the page gave up meanwhile is dropped.
      if (!awaiting_body.empty()) {
        std::vector<TransferPtr> waiting;
        waiting.swap(awaiting_body);
        for (auto& t : waiting) begin(t);
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) finish(*t, message->data.result);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void abandon_locked(const TransferPtr& t, std::optional<CommandReply>& waiting, Deferred& out) {
    t->abandoned = true;
    if (waiting) {
      out.reject(std::move(*waiting), kCancelledText);
      waiting.reset();
    }
    if (t->head_ready) bodies.erase(t->body_id);
    post_locked(Op::abort, t);
  }
};

Client::Client(std::filesystem::path cookie_file, long stall_seconds, long request_stall_seconds)
    : impl_(std::make_unique<Impl>()) {
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK)
    throw std::runtime_error(std::string("libcurl set-up failed: ") + curl_easy_strerror(global));
  Impl& s = *impl_;
  s.cookie_file = std::move(cookie_file);
  s.stall_seconds = stall_seconds;
  s.request_stall_seconds = request_stall_seconds;
  s.multi = curl_multi_init();
  s.share = curl_share_init();
  s.cookie_keeper = curl_easy_init();
  if (!s.multi || !s.share || !s.cookie_keeper ||
      curl_share_setopt(s.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
    if (s.cookie_keeper) curl_easy_cleanup(s.cookie_keeper);
    if (s.share) curl_share_cleanup(s.share);
    if (s.multi) curl_multi_cleanup(s.multi);
    throw std::runtime_error("libcurl set-up failed");
  }
  // The store is loaded once here; transfers only share it, and it goes back to the file after each.
  const std::string path = s.cookie_file.string();
  curl_easy_setopt(s.cookie_keeper, CURLOPT_SHARE, s.share);
  curl_easy_setopt(s.cookie_keeper, CURLOPT_COOKIEFILE, path.c_str());
  curl_easy_setopt(s.cookie_keeper, CURLOPT_COOKIEJAR, path.c_str());
  curl_easy_setopt(s.cookie_keeper, CURLOPT_COOKIELIST, "RELOAD");
  s.worker = std::thread([&s] { s.run(); });
}

Client::~Client() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    curl_multi_wakeup(s.multi);
  }
  s.worker.join();
  for (auto& [raw, t] : s.active) s.release(*t);
  s.active.clear();
  curl_easy_cleanup(s.cookie_keeper);  // writes the cookie file a last time
  curl_share_cleanup(s.share);
  curl_multi_cleanup(s.multi);
}

std::uint64_t Client::start(Request request) {
  auto t = std::make_shared<Impl::Transfer>();
  t->owner = impl_.get();
  t->request = std::move(request);
  std::lock_guard lock(impl_->mutex);
  t->request_id = impl_->next_id++;
  impl_->requests[t->request_id] = t;
  impl_->post_locked(Impl::Op::start, t);
  return t->request_id;
}

void Client::send(std::uint64_t request_id, CommandReply reply) {
  Deferred out;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->requests.find(request_id);
  if (it == impl_->requests.end()) {
    out.reject(std::move(reply), "request " + std::to_string(request_id) + " not found");
    return;
  }
  auto t = it->second;
  if (t->pending_send) {
    out.reject(std::move(reply), "request " + std::to_string(request_id) + " is already being sent");
  } else if (t->head_ready) {
    out.resolve(std::move(reply), t->head_json);
    impl_->requests.erase(it);
  } else if (t->failure) {
    out.reject(std::move(reply), *t->failure);
    impl_->requests.erase(it);
  } else {
    t->pending_send = std::move(reply);
  }
}

void Client::read_body(std::uint64_t body_id, CommandReply reply) {
  Deferred out;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->bodies.find(body_id);
  if (it == impl_->bodies.end()) {
    out.reject(std::move(reply), "response body " + std::to_string(body_id) + " not found");
    return;
  }
  auto t = it->second;
  if (t->pending_read) {
    out.reject(std::move(reply), "response body " + std::to_string(body_id) + " is already being read");
    return;
  }
  impl_->settle_read_locked(*t, std::move(reply), out);
}

void Client::cancel(std::uint64_t request_id) {
  Deferred out;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->requests.find(request_id);
  if (it == impl_->requests.end()) return;
  auto t = it->second;
  impl_->requests.erase(it);
  impl_->abandon_locked(t, t->pending_send, out);
}

void Client::cancel_body(std::uint64_t body_id) {
  Deferred out;
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->bodies.find(body_id);
  if (it == impl_->bodies.end()) return;
  auto t = it->second;
  impl_->bodies.erase(it);
  impl_->requests.erase(t->request_id);
  impl_->abandon_locked(t, t->pending_read, out);
}

}  // namespace pacewise::shell::http
