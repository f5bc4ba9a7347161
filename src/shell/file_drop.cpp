#include "shell/file_drop.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/utf8_text.h"
#include "platform/gobject_ptr.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

constexpr const char* kUriListTarget = "text/uri-list";

// The URIs of the drag under way, as WebKit's own request for them brought them in while the
// pointer moved over the page; the drop itself carries no data.
struct FileDrop {
  AppShellServices* services = nullptr;
  platform::GObjectPtr<GdkDragContext> context;
  std::vector<std::string> uris;
};

bool offers_uri_list(GdkDragContext* context) {
  GdkAtom uri_list = gdk_atom_intern_static_string(kUriListTarget);
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  return false;
}

// Runs before WebKit's own handler, which still gets the data.
void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer user_data) {
  auto* drop = static_cast<FileDrop*>(user_data);
  if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string(kUriListTarget)) return;
  drop->context = platform::GObjectPtr<GdkDragContext>::share(context);
  drop->uris.clear();
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) drop->uris.emplace_back(*uri);
    g_strfreev(uris);
  }
}

std::int64_t modified_ms(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// The dropped paths that are regular files now (a link counts as the file it leads to), each
// granted to the page as a pick.
std::vector<DroppedFile> grant_dropped_files(const std::vector<std::string>& paths,
                                             AppShellServices& services) {
  std::vector<DroppedFile> files;
  for (const auto& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    services.add_picked_file(path);
    // The asset protocol checks the file the path leads to as well.
    if (std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        real && path != real.get()) {
      services.add_picked_file(real.get());
    }
    std::string shown = utf8_lossy(path);
    std::string name = shown.substr(shown.find_last_of('/') + 1);
    files.push_back({std::move(shown), std::move(name), modified_ms(info)});
  }
  return files;
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer user_data) {
  auto* drop = static_cast<FileDrop*>(user_data);
  auto* view = WEBKIT_WEB_VIEW(widget);
  // Other drags (text, a link without its data yet) stay WebKit's.
  if (!offers_uri_list(context) || drop->context.get() != context || !shows_own_page(view)) return FALSE;
  std::vector<std::string> paths = local_paths_of_uris(drop->uris);
  drop->context.reset();
  drop->uris.clear();
  if (paths.empty()) return FALSE;
  std::vector<DroppedFile> files = grant_dropped_files(paths, *drop->services);
  const double zoom = webkit_web_view_get_zoom_level(view);
  const std::string script = dropped_files_script(x / zoom, y / zoom, files);
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      "pacewise-drop.js", nullptr, nullptr, nullptr);
  gtk_drag_finish(context, !files.empty(), FALSE, time);
  return TRUE;  // WebKit's own drop would hand the page the same drop without its files
}

}  // namespace

std::vector<std::string> local_paths_of_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    if (g_ascii_strncasecmp(uri.c_str(), "file:", 5) != 0) continue;
    gchar* host = nullptr;
    GError* error = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, &error);
    const bool local =
        !error && path && path[0] == '/' && (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
    if (local) paths.emplace_back(path);
    g_free(path);
    g_free(host);
    if (error) g_error_free(error);
  }
  return paths;
}

std::string dropped_files_script(double x, double y, const std::vector<DroppedFile>& files) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& file : files)
    list.push_back({{"path", file.path}, {"name", file.name}, {"lastModified", file.last_modified_ms}});
  const nlohmann::json drop = {{"x", x}, {"y", y}, {"files", std::move(list)}};
  // The files come as the page's own File objects, read from the asset protocol, which serves
  // them now that they are granted; the event is the one a browser gives a drop of files. Each
  // bears its path too, so that the program can send it from where it lies.
  return "(async (drop) => {\n"
         "  const data = new DataTransfer();\n"
         "  for (const f of drop.files) {\n"
         "    try {\n"
         "      const reply = await fetch('asset://localhost/' + encodeURIComponent(f.path));\n"
         "      if (!reply.ok) throw new Error(reply.status + ' ' + reply.statusText);\n"
         "      const file = new File([await reply.blob()], f.name, { lastModified: f.lastModified });\n"
         "      Object.defineProperty(file, 'path', { value: f.path });\n"
         "      data.items.add(file);\n"
         "    } catch (error) {\n"
         "      console.error('[drop] cannot read the dropped file ' + f.path + ':', error);\n"
         "    }\n"
         "  }\n"
         "  const target = document.elementFromPoint(drop.x, drop.y) ?? document.body;\n"
         "  target.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, composed: true,\n"
         "    clientX: drop.x, clientY: drop.y, dataTransfer: data }));\n"
         "})(" +
         drop.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

void connect_file_drop(WebKitWebView* view, AppShellServices& services) {
  auto* drop = new FileDrop{&services, {}, {}};
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), drop);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), drop);
  g_object_set_data_full(G_OBJECT(view), "pacewise-file-drop", drop,
                         [](gpointer p) { delete static_cast<FileDrop*>(p); });
}

}  // namespace pacewise::shell
