/*
 * Fetches an https address with libcurl and passes the body on in pieces, or collects it into one
 * bounded string. https_get blocks while libcurl calls on_write for the received data; on_write
 * checks the status, announces the start once and hands over the chunk. The Transfer on the stack
 * carries the state between the two, so that afterwards https_get can tell an HTTP error, a stop
 * by the handler and a network failure apart.
 */
#include "shell/plugins/update_transfer.h"

#include <curl/curl.h>

#include <memory>

namespace pacewise::shell::update {

namespace {

struct Transfer {
  CURL* handle = nullptr;
  const TransferHandlers* handlers = nullptr;
  bool started = false;
  long status = 0;
  bool stopped_by_handler = false;

  // Runs before the first chunk, or after the transfer when there was none; the flag makes it take
  // effect once. libcurl reports -1 for an unknown length, which becomes nullopt.
  void start() {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (handlers->on_start)
      handlers->on_start(length >= 0 ? std::optional<std::uint64_t>(std::uint64_t(length)) : std::nullopt);
  }
};

// libcurl passes the element size, which is 1, and then the count, so the third argument is the
// number of bytes.
std::size_t on_write(char* data, std::size_t, std::size_t size, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &transfer->status);
  // Keeps the body of an error answer, such as a 404 page, away from the handlers.
  if (transfer->status >= 300) return CURL_WRITEFUNC_ERROR;
  transfer->start();
  if (!transfer->handlers->on_chunk(std::string_view(data, size))) {
    transfer->stopped_by_handler = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return size;
}

}  // namespace

Result<void> https_get(const std::string& url, const TransferOptions& options,
                       const TransferHandlers& handlers) {
  // A function static is initialised once, even when several threads arrive together.
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK) return ErrorText{"libcurl cannot be set up"};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return ErrorText{"libcurl cannot be set up"};
  Transfer transfer{handle.get(), &handlers};
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  // Set apart from the first request's protocols, so an https address cannot redirect to plain
  // http.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the host that was asked.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled server ends the transfer instead of hanging it forever.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  // Keeps libcurl from using signals for timeouts, which does not suit a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.status);
  // The status is tested first: refusing an error body in on_write also makes libcurl report a
  // write error, which would hide the 404.
  if (transfer.status >= 300) return ErrorText{url + " answered HTTP " + std::to_string(transfer.status)};
  if (transfer.stopped_by_handler) return ErrorText{"the transfer of " + url + " was stopped"};
  if (code != CURLE_OK)
    return ErrorText{"request to " + url +
                     " failed: " + (error_buffer[0] ? error_buffer : curl_easy_strerror(code))};
  transfer.start();  // an empty body
  return {};
}

Result<std::string> https_get_text(const std::string& url, const TransferOptions& options,
                                   std::size_t limit) {
  std::string body;
  bool too_long = false;
  TransferHandlers handlers{nullptr, [&](std::string_view chunk) {
                              // The assignment sets the flag and its negation yields false, which
                              // stops the transfer. With a limit of 10, 8 bytes held and 3
                              // arriving, 11 > 10 stops it; exactly 10 passes.
                              if (body.size() + chunk.size() > limit) return !(too_long = true);
                              body.append(chunk);
                              return true;
                            }};
  auto done = https_get(url, options, handlers);
  // Tested before the general error, which would just say that the transfer was stopped.
  if (too_long) return ErrorText{url + " answered more than " + std::to_string(limit) + " bytes"};
  if (!done) return std::move(done).take_error();
  return body;
}

}  // namespace pacewise::shell::update
