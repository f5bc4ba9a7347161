// The http plugin: every request of the page to the remote service goes through here.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <curl/curl.h>

#include "platform/unique_fd.h"
#include "shell/plugins/http_client.h"
#include "shell/plugins/http_request.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace pacewise::shell {

namespace {

// The scheme of `url` in lower case, or nullopt when libcurl cannot parse it as a URL.
std::optional<std::string> url_scheme(const std::string& url) {
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  std::optional<std::string> scheme;
  char* part = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    // The text belongs to libcurl, so it is copied before curl_free releases it.
    scheme = part;
    curl_free(part);
  }
  curl_url_cleanup(handle);
  return scheme;
}

// Runs before the client is built, because the client loads its cookies from this file. A failure
// throws out of setup and leaves client_ null.
void ensure_cookie_file(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::error_code ec;
  // The folder holds the user's web storage and cookies: only the user may enter it.
  if (std::filesystem::create_directories(folder, ec))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  // create_directories answers false without an error when the folder already exists, so ec is set
  // only by a real failure of either call.
  if (ec)
    throw std::runtime_error("cannot create the local data folder " + folder.string() + ": " + ec.message());
  // Cookies carry sign-in state: the file is the user's alone.
  const platform::UniqueFd fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  // Opening is enough to create the file. Without O_TRUNC, cookies kept from an earlier run
  // survive.
  if (!fd)
    throw std::runtime_error("cannot open the cookie file " + file.string() + ": " + std::strerror(errno));
}

// Checks each call of the page and passes it to the client. A transfer takes several calls: fetch
// answers a request id, fetch_send takes that id and answers the head with a body id, and
// fetch_read_body takes the body id for each chunk.
class HttpPlugin final : public Plugin {
 public:
  HttpPlugin(long stall_seconds, long request_stall_seconds)
      : stall_seconds_(stall_seconds), request_stall_seconds_(request_stall_seconds) {}
  const char* name() const override { return "http"; }

  void setup(ShellServices& services) override {
    services_ = &services;
    const auto folder = services.local_data_dir();
    const auto cookie_file = folder / ".cookies";
    ensure_cookie_file(folder, cookie_file);
    client_ = std::make_unique<http::Client>(cookie_file, stall_seconds_, request_stall_seconds_);
  }

  void handle(PluginCall call) override {
    if (!client_) {
      call.reply.reject("the http plugin is not set up");
      return;
    }
    auto arguments = http::read_call_arguments(call);
    // An empty result needs no reply here: a bad clientConfig or an unknown command has already
    // been rejected by read_call_arguments, which is also why the chain below has no final else.
    if (!arguments) return;
    if (call.command == "fetch") {
      fetch(call, std::move(*arguments->request));
    } else if (call.command == "fetch_send") {
      // The reply moves into the client, which answers it once the head is there; the main thread
      // does not wait.
      client_->send(arguments->rid, std::move(call.reply));
    } else if (call.command == "fetch_read_body") {
      client_->read_body(arguments->rid, std::move(call.reply));
    } else if (call.command == "fetch_cancel") {
      client_->cancel(arguments->rid);
      // The cancel call itself resolves with null, even for an unknown id; a call waiting on the
      // transfer is rejected separately by the client.
      resolve_json(call.reply, nullptr);
    } else if (call.command == "fetch_cancel_body") {
      client_->cancel_body(arguments->rid);
      resolve_json(call.reply, nullptr);
    }
  }

 private:
  void fetch(PluginCall& call, http::Request request) {
    if (!take_held_body(call, call.args.at("clientConfig"), request)) return;
    const auto scheme = url_scheme(request.url);
    if (!scheme) {
      call.reply.reject("invalid url: " + request.url);
      return;
    }
    // The scope is checked before the scheme, so an ftp URL outside the scope gets the scope
    // message and one inside it gets the scheme message.
    if (!services_->http_allows(request.url, call.scopes)) {
      call.reply.reject("url not allowed on the configured scope: " + request.url);
      return;
    }
    if (*scheme != "http" && *scheme != "https") {
      call.reply.reject("scheme " + *scheme + " is not supported: " + request.url);
      return;
    }
    resolve_json(call.reply, client_->start(std::move(request)));
  }

  // "heldBody": the handle of a body the program holds (a parsed record), sent in place of
  // "data"; "onProgress": the page channel that hears how much of it has gone out.
  static bool is_id(const nlohmann::json& value) {
    // A JSON integer may be stored as signed or unsigned, so both forms are taken: 7 passes either
    // way, while -1 and 7.0 are refused.
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
  }

  // False means the call has already been rejected and the caller must just return; true covers
  // both a body found and none asked for.
  bool take_held_body(PluginCall& call, const nlohmann::json& config, http::Request& request) {
    auto handle = config.find("heldBody");
    if (handle == config.end() || handle->is_null()) return true;
    if (!is_id(*handle)) {
      call.reply.reject("invalid http request: heldBody must be a handle");
      return false;
    }
    if (request.body) {
      call.reply.reject("invalid http request: data and heldBody cannot both be given");
      return false;
    }
    // The request shares ownership, so the body stays alive for as long as the transfer needs it.
    request.held_body = HeldBodies::instance().find(handle->get<std::uint64_t>());
    if (!request.held_body) {
      call.reply.reject("invalid http request: heldBody " + handle->dump() + " names no held body");
      return false;
    }
    // Progress is optional: an unusable onProgress is ignored, not rejected.
    if (auto channel = config.find("onProgress"); channel != config.end() && is_id(*channel)) {
      // Captures copies, since config is gone by the time the transfer's thread calls this.
      request.on_upload_progress = [services = services_, id = channel->get<std::uint64_t>()](
                                       std::uint64_t sent, std::uint64_t total) {
        services->emit_to_page(id, {{"sent", sent}, {"total", total}});
      };
    }
    return true;
  }

  // Not owned. Progress callbacks use it too, so it must outlive the transfers.
  ShellServices* services_ = nullptr;
  std::unique_ptr<http::Client> client_;
  long stall_seconds_;
  long request_stall_seconds_;
};

}  // namespace

std::unique_ptr<Plugin> make_http_plugin(long stall_seconds, long request_stall_seconds) {
  return std::make_unique<HttpPlugin>(stall_seconds, request_stall_seconds);
}

}  // namespace pacewise::shell
