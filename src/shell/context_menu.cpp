// The web view's own context menu: only the editing entries WebKit offers where they apply (in a
// text field, on a selection); navigation entries never show, and where none is left, no menu.
#include <cstdio>
#include <string>

#include "shell/test_seams.h"
#include "shell/webview_parts.h"

namespace pacewise::shell {

namespace {

bool is_editing_entry(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

const char* entry_name(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return "Cut";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return "Copy";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return "Paste";
    default:
      return "Select All";
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  GList* kept = nullptr;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (is_editing_entry(webkit_context_menu_item_get_stock_action(entry)))
      kept = g_list_append(kept, g_object_ref(entry));
  }
  webkit_context_menu_remove_all(menu);
  std::string names;
  for (GList* item = kept; item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    webkit_context_menu_append(menu, entry);
    names += std::string(names.empty() ? "" : ",") + "\"" +
             entry_name(webkit_context_menu_item_get_stock_action(entry)) + "\"";
  }
  g_list_free_full(kept, g_object_unref);
  if constexpr (test_seams::kCompiledIn) {
    std::printf("[test] {\"contextMenu\":[%s]}\n", names.c_str());
    std::fflush(stdout);
  }
  return names.empty();  // TRUE: handled, nothing shows
}

// Tests close a menu with a key, which reaches it only once it is up: they wait for this.
void on_context_menu_dismissed(WebKitWebView*, gpointer) {
  std::printf("[test] {\"contextMenuDismissed\":true}\n");
  std::fflush(stdout);
}

}  // namespace

void connect_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  if constexpr (test_seams::kCompiledIn)
    g_signal_connect(view, "context-menu-dismissed", G_CALLBACK(on_context_menu_dismissed), nullptr);
}

}  // namespace pacewise::shell
