// The dialog plugin: "open" shows the GTK file chooser for a file or a folder. It answers from
// the dialog's response signal, so the main loop (and with it the command bridge) keeps running
// while the dialog is up. A pick widens the fs and asset scopes before the page hears of it.
#include <gtk/gtk.h>

#include <utility>
#include <vector>

#include "platform/gobject_ptr.h"
#include "shell/plugins/open_dialog_options.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace pacewise::shell {

namespace {

namespace fs = std::filesystem;

struct OpenDialog {
  ShellServices* services;
  OpenDialogOptions options;
  CommandReply reply;
};

void answer_picks(OpenDialog& state, const std::vector<fs::path>& picked) {
  // A picked file whose name is not UTF-8 is answered by its display name and found again
  // from it; the paths the page builds under a picked folder are not, so such a folder is refused.
  if (auto refusal = state.options.directory ? unpassable_pick_text(picked) : std::nullopt) {
    state.reply.reject(*refusal);
    return;
  }
  for (const auto& p : picked) {
    if (state.options.directory)
      state.services->add_picked_folder(p);
    else
      state.services->add_picked_file(p);
  }
  resolve_json(state.reply, open_dialog_answer(picked, state.options.multiple));
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> state(static_cast<OpenDialog*>(data));
  // The dialog's own reference, taken when it was made, ends with its answer.
  platform::GObjectPtr<GtkNativeDialog> owner(dialog);
  std::vector<fs::path> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* n = names; n; n = n->next) picked.emplace_back(static_cast<char*>(n->data));
    g_slist_free_full(names, g_free);
  }
  answer_picks(*state, picked);
}

void apply_default_path(GtkFileChooser* chooser, const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (fs::exists(path, ec)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  } else if (fs::is_directory(path.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
}

class DialogPlugin final : public Plugin {
 public:
  explicit DialogPlugin(DialogOptions options) : options_(std::move(options)) {}
  const char* name() const override { return "dialog"; }
  void setup(ShellServices& services) override { services_ = &services; }

  void handle(PluginCall call) override {
    if (call.command != "open") {
      reject_unknown_command(call, name());
      return;
    }
    auto parsed = parse_open_dialog_options(call.args);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
      call.reply.reject(*problem);
      return;
    }
    if (!services_ || !gdk_display_get_default()) {
      call.reply.reject("the open dialog cannot be shown: there is no display");
      return;
    }
    auto state = std::make_unique<OpenDialog>(
        OpenDialog{services_, std::move(std::get<OpenDialogOptions>(parsed)), std::move(call.reply)});
    if (options_.pick) {
      answer_picks(*state, {*options_.pick});
      return;
    }
    const OpenDialogOptions& o = state->options;
    const char* title = o.title ? o.title->c_str() : (o.directory ? "Select Folder" : "Open File");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title, static_cast<GtkWindow*>(services_->main_window()),
        o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open",
        "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    if (!o.directory) {
      for (const auto& f : o.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions)
          gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
      }
    }
    if (o.default_path) apply_default_path(chooser, *o.default_path);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), state.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

 private:
  DialogOptions options_;
  ShellServices* services_ = nullptr;
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin(DialogOptions options) {
  return std::make_unique<DialogPlugin>(std::move(options));
}

}  // namespace pacewise::shell
