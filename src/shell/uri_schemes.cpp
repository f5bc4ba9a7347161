// The page origin's scheme (the embedded page files) and the asset protocol (local files within
// the asset scope). Anything else answers like a missing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <gio/gunixinputstream.h>

#include "platform/gobject_ptr.h"
#include "platform/opened_file.h"
#include "platform/unique_fd.h"
#include "shell/asset_address.h"
#include "shell/asset_range.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

// Closed ranges are read into memory up to this size; longer ones are answered in part, as
// Content-Range says, and the media player asks for the rest.
constexpr std::uint64_t kMaxRangeInMemory = 16u * 1024u * 1024u;

struct SchemeState {
  std::shared_ptr<const PageAssets> pages;
  const AppShellServices* services;
};

// Takes over `body` and `headers`.
void finish(WebKitURISchemeRequest* request, GInputStream* body_stream, gint64 length, int status,
            const char* reason, const std::string& mime, SoupMessageHeaders* headers) {
  platform::GObjectPtr<GInputStream> body(body_stream);
  platform::GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  if (headers) webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

SoupMessageHeaders* new_headers() {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The page reads assets from another scheme than its own: let it see answers and their ranges.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", kPageOrigin);
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges");
  return headers;
}

// Refusals look exactly like a missing file.
void finish_not_found(WebKitURISchemeRequest* request) {
  static const char kText[] = "not found";
  GInputStream* body = g_memory_input_stream_new_from_data(kText, sizeof kText - 1, nullptr);
  finish(request, body, sizeof kText - 1, 404, "Not Found", "text/plain", new_headers());
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<SchemeState*>(data);
  auto decoded = page_request_path(webkit_uri_scheme_request_get_uri(request), kPageOrigin);
  auto asset = decoded ? state->pages->find(*decoded) : std::nullopt;
  if (!asset) {
    finish_not_found(request);
    return;
  }
  auto* keep = new std::shared_ptr<const std::string>(asset->content);
  GBytes* bytes = g_bytes_new_with_free_func(
      (*keep)->data(), (*keep)->size(),
      [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); }, keep);
  GInputStream* body = g_memory_input_stream_new_from_bytes(bytes);
  gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  SoupMessageHeaders* headers = new_headers();
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  finish(request, body, length, 200, "OK", asset->mime_type, headers);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<SchemeState*>(data);
  auto path = asset_request_path(webkit_uri_scheme_request_get_uri(request), kAssetScheme);
  if (path) {
    // A picked file whose name is not UTF-8 is addressed by the name the page was shown.
    auto system = state->services->system_path(*path);
    if (system)
      *path = std::move(*system);
    else
      path.reset();
  }
  if (!path || !state->services->asset_allows(*path)) {
    finish_not_found(request);
    return;
  }
  // The opened file itself must be a regular file within the scope: a link in a granted
  // folder can name any file (or a FIFO that would hang the read).
  platform::OpenAttempt opened = platform::open_regular_file_for_reading(*path);
  if (!opened.file || !state->services->asset_allows(opened.file->resolved_path)) {
    finish_not_found(request);
    return;
  }
  platform::UniqueFd fd = std::move(opened.file->fd);
  const auto size = opened.file->size;
  const std::string mime = mime_type_for(*path);

  const char* range_header = nullptr;
  if (SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request)) {
    range_header = soup_message_headers_get_one(request_headers, "Range");
  }
  bool unsatisfiable = false;
  auto range = parse_asset_range(range_header, size, unsatisfiable);

  SoupMessageHeaders* headers = new_headers();
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (unsatisfiable) {
    char value[64];
    std::snprintf(value, sizeof value, "bytes */%" PRIu64, size);
    soup_message_headers_append(headers, "Content-Range", value);
    GInputStream* body = g_memory_input_stream_new();
    finish(request, body, 0, 416, "Range Not Satisfiable", mime, headers);
    return;
  }

  const AssetSpan span = asset_span(range, size, kMaxRangeInMemory);
  const std::uint64_t first = span.first, last = span.last;
  GInputStream* body = nullptr;
  if (span.in_memory) {
    std::size_t count = static_cast<std::size_t>(span.length);
    std::unique_ptr<char, platform::GFreeDeleter> buffer(static_cast<char*>(g_malloc(count)));
    std::size_t done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd.get(), buffer.get() + done, count - done, static_cast<off_t>(first + done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    fd.reset();
    if (done != count) {
      finish_not_found(request);
      return;
    }
    body = g_memory_input_stream_new_from_data(buffer.release(), static_cast<gssize>(count), g_free);
  } else {
    if (first > 0 && ::lseek(fd.get(), static_cast<off_t>(first), SEEK_SET) < 0) {
      finish_not_found(request);
      return;
    }
    body = g_unix_input_stream_new(fd.release(), TRUE);
  }
  const auto length = static_cast<gint64>(span.length);
  if (range) {
    char value[96];
    std::snprintf(value, sizeof value, "bytes %" PRIu64 "-%" PRIu64 "/%" PRIu64, first, last, size);
    soup_message_headers_append(headers, "Content-Range", value);
    finish(request, body, length, 206, "Partial Content", mime, headers);
  } else {
    finish(request, body, length, 200, "OK", mime, headers);
  }
}

}  // namespace

void register_uri_schemes(WebKitWebContext* context, std::shared_ptr<const PageAssets> pages,
                          const AppShellServices& services) {
  auto* state = new SchemeState{std::move(pages), &services};  // lives as long as the program
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kPageScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_page, state, nullptr);
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve_asset, state, nullptr);
}

}  // namespace pacewise::shell
