// The dialog plugin's real GTK file chooser on a display (run under Xvfb): the test plays the
// user, choosing in the dialog the plugin opened, and checks the answer and the scope widening.
#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/plugins/plugins.h"
#include "shell/plugins/tests/reply_probe.h"
#include "shell/plugins/tests/temp_folder.h"
#include "shell/plugins/tests/test_shell_services.h"

namespace pacewise::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Searches GTK's own list of toplevel windows, since the plugin does not hand its dialog out.
// Hidden choosers are passed over, the last match wins, and nullptr means that none is on screen.
GtkFileChooserDialog* shown_chooser() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_FILE_CHOOSER_DIALOG(w->data);
  // Frees only the list; the windows still belong to GTK.
  g_list_free(windows);
  return found;
}

// Runs the GTK main loop by hand until `done` holds or the time is up. The test shares its thread
// with the dialog, so a plain sleep would freeze the dialog too. `done` is called once more for
// the result, so it must bear repeated calls, and a success right at the deadline still counts.
template <typename Done>
bool pump_until(Done done, int ms = 10000) {
  // The monotonic clock counts microseconds, so the default 10000 ms becomes 10,000,000.
  const gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
  while (!done() && g_get_monotonic_time() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return done();
}

// Gives each test a fresh folder with `sessions`, three files and a subfolder in it, and a dialog
// plugin set up on recording services. Tests call run() to open a dialog, act on it and collect
// the answer, then look at what the services recorded as picked.
class OpenDialogOnDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Keeps GTK from passing the choice to a desktop portal, whose dialog lives in another process
    // where shown_chooser() could not find it.
    setenv("GTK_USE_PORTAL", "0", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run under xvfb-run)";
  }
  void SetUp() override {
    fs::create_directories(temp_.path() / "sessions" / "inner");
    for (const char* name : {"a.vbo", "b.MP4", "c.txt"})
      std::ofstream(temp_.path() / "sessions" / name) << name;
    plugin_->setup(services_);
  }

  // Opens the dialog, lets `choose` act on it as the user would, then answers with `response`.
  testing::Outcome run(const json& options, std::function<void(GtkFileChooser*)> choose, int response) {
    testing::ReplyProbe probe;
    plugin_->handle(PluginCall{"open", {{"options", options}}, {}, probe.reply()});
    GtkFileChooserDialog* dialog = nullptr;
    // EXPECT rather than ASSERT, because gtest's fatal checks work only in functions returning
    // void; the early return below does the stopping.
    EXPECT_TRUE(pump_until([&] { return (dialog = shown_chooser()) != nullptr; })) << "no dialog appeared";
    if (!dialog) return {false, "<no dialog>"};
    EXPECT_FALSE(probe.settled()) << "the dialog answers only when the user is done";
    // Read before the response, after which the dialog may be gone.
    last_title_ = gtk_window_get_title(GTK_WINDOW(dialog));
    choose(GTK_FILE_CHOOSER(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    EXPECT_TRUE(pump_until([&] { return probe.settled(); }));
    // The probe has normally settled by now, so this only fetches the outcome; an empty one
    // becomes a failed "<no answer>".
    auto outcome = probe.wait(std::chrono::milliseconds(1));
    return outcome ? *outcome : testing::Outcome{false, "<no answer>"};
  }
  // Selects `paths` once the chooser has loaded their folder. A folder chooser reports its
  // current folder as selected until the selection lands, so the names must match, not only count.
  static void select(GtkFileChooser* chooser, std::vector<fs::path> paths) {
    std::vector<std::string> wanted;
    for (const auto& p : paths) wanted.push_back(p.string());
    std::sort(wanted.begin(), wanted.end());
    // The selection is repeated on each round because the folder loads while the main loop runs,
    // and an early attempt may not take. Both lists are sorted, so the chooser's order does not
    // matter. If they never match, this returns after ten seconds and the caller's checks on the
    // answer decide.
    pump_until([&] {
      for (const auto& p : paths) gtk_file_chooser_select_filename(chooser, p.c_str());
      std::vector<std::string> got;
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next) got.emplace_back(static_cast<const char*>(n->data));
      // Frees the names along with the list; `got` holds copies.
      g_slist_free_full(names, g_free);
      std::sort(got.begin(), got.end());
      return got == wanted;
    });
  }

  // Declaration order matters: services_ takes its path from temp_, and destruction in reverse
  // lets the plugin go before the services it was set up with, and the folder last.
  testing::TempFolder temp_;
  testing::TestShellServices services_{temp_.path() / "data"};
  std::unique_ptr<Plugin> plugin_ = make_dialog_plugin();
  std::string last_title_;
};

TEST_F(OpenDialogOnDisplay, APickedFileIsAnsweredAndAddedToTheScopes) {
  const fs::path file = temp_.path() / "sessions" / "b.MP4";
  // The filter says mp4 in lower case while the picked file ends in MP4.
  json options = {{"defaultPath", (temp_.path() / "sessions").string()},
                  {"filters", {{{"name", "Video"}, {"extensions", {"mp4", "avi"}}}}}};
  auto o = run(
      options,
      [&](GtkFileChooser* c) {
        GtkFileFilter* filter = gtk_file_chooser_get_filter(c);
        // A failure here leaves only the lambda, so run() still sends the response and the dialog
        // does not stay open.
        ASSERT_TRUE(filter);
        EXPECT_STREQ(gtk_file_filter_get_name(filter), "Video");
        select(c, {file});
      },
      GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(o.value(), file.string());
  EXPECT_EQ(services_.picked_files(), std::vector<fs::path>{file});
  EXPECT_TRUE(services_.picked_folders().empty());
  // No title was given in the options, so this is the plugin's default.
  EXPECT_EQ(last_title_, "Open File");
}

// Linux names are bytes: a picked file the page's texts cannot carry is answered under its
// display name and widens the scope by its own bytes; such a folder is refused with its name,
// and it widens nothing.
TEST_F(OpenDialogOnDisplay, APickWhoseNameIsNotUtf8IsShownWithReplacementsOrRefusedForAFolder) {
  const fs::path folder = temp_.path() / "latin1";
  fs::create_directories(folder);
  // In UTF-8 the byte E9 must be followed by two continuation bytes; here a dot follows, so the
  // name is invalid. The dot also ends the hex escape, as it is no hex digit.
  const fs::path file = folder / "caf\xe9.xrk";
  std::ofstream(file) << "log";
  auto o = run(
      {{"defaultPath", folder.string()}}, [&](GtkFileChooser* c) { select(c, {file}); }, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(o.value(), folder.string() + "/caf\uFFFD.xrk");
  EXPECT_EQ(services_.picked_files(), std::vector<fs::path>{file});

  // The byte 80 is a continuation byte without a lead byte, so this name is invalid as well.
  const fs::path odd_folder = folder / "run\x80";
  fs::create_directories(odd_folder);
  auto refused = run(
      {{"directory", true}, {"defaultPath", folder.string()}},
      [&](GtkFileChooser* c) { select(c, {odd_folder}); }, GTK_RESPONSE_ACCEPT);
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.text,
            "the name of the picked folder is not valid UTF-8, so the program cannot open it: " +
                folder.string() + "/run\uFFFD (rename it and pick it again)");
  EXPECT_TRUE(services_.picked_folders().empty());

  // An ordinary pick on the same plugin shows that a refusal does not stop later dialogs from
  // opening and answering.
  const fs::path plain = temp_.path() / "sessions" / "a.vbo";
  auto next = run(
      {{"defaultPath", (temp_.path() / "sessions").string()}}, [&](GtkFileChooser* c) { select(c, {plain}); },
      GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(next.resolved) << next.text;
  EXPECT_EQ(next.value(), plain.string());
}

TEST_F(OpenDialogOnDisplay, SeveralFilesWhenMultiple) {
  // A folder of its own, because select_all takes whatever is listed and `sessions` holds other
  // entries.
  const fs::path pair = temp_.path() / "pair";
  fs::create_directories(pair);
  std::ofstream(pair / "one.vbo") << "1";
  std::ofstream(pair / "two.vbo") << "2";
  auto o = run(
      {{"multiple", true}, {"defaultPath", pair.string()}, {"title", "Pick logs"}},
      [&](GtkFileChooser* chooser) {
        EXPECT_TRUE(gtk_file_chooser_get_select_multiple(chooser));
        // select_all reaches only the entries loaded so far, so it is repeated until both files
        // are reported.
        pump_until([&] {
          gtk_file_chooser_select_all(chooser);
          GSList* names = gtk_file_chooser_get_filenames(chooser);
          const guint n = g_slist_length(names);
          g_slist_free_full(names, g_free);
          return n == 2;
        });
      },
      GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(o.resolved) << o.text;
  ASSERT_TRUE(o.value().is_array()) << o.text;
  std::vector<std::string> got = o.value();
  // Sorted because the order of the answered files is not part of what is checked.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{(pair / "one.vbo").string(), (pair / "two.vbo").string()}));
  EXPECT_EQ(services_.picked_files().size(), 2u);
  EXPECT_EQ(last_title_, "Pick logs");
}

TEST_F(OpenDialogOnDisplay, APickedFolderWidensTheFolderScope) {
  // The dialog starts in the parent folder, so an answer of `inner` proves that the selection was
  // used and not the chooser's current folder.
  const fs::path folder = temp_.path() / "sessions" / "inner";
  auto o = run(
      {{"directory", true}, {"defaultPath", (temp_.path() / "sessions").string()}},
      [&](GtkFileChooser* c) { select(c, {folder}); }, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(o.value(), folder.string());
  EXPECT_EQ(services_.picked_folders(), std::vector<fs::path>{folder});
  EXPECT_TRUE(services_.picked_files().empty());
}

TEST_F(OpenDialogOnDisplay, CancellingAnswersNullAndWidensNothing) {
  // The default path names a file here, so a cancel that answered with the preset path would show
  // up. Cancelling resolves with null and is not an error.
  auto o = run(
      {{"defaultPath", (temp_.path() / "sessions" / "a.vbo").string()}}, [&](GtkFileChooser*) {},
      GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(o.resolved) << o.text;
  EXPECT_EQ(o.text, "null");
  EXPECT_TRUE(services_.picked_files().empty() && services_.picked_folders().empty());
}

TEST_F(OpenDialogOnDisplay, AGivenPickIsAnsweredWithoutTheDialogAndWidensTheScope) {
  const fs::path file = temp_.path() / "sessions" / "a.vbo";
  // Needs a plugin of its own, since the pick is handed over at construction and the fixture's
  // plugin_ was made without one.
  auto plugin = make_dialog_plugin(DialogOptions{file});
  plugin->setup(services_);
  testing::ReplyProbe probe;
  plugin->handle(PluginCall{
      "open", {{"options", {{"filters", {{{"name", "VBO"}, {"extensions", {"vbo"}}}}}}}}, {}, probe.reply()});
  EXPECT_TRUE(pump_until([&] { return probe.settled(); }));
  // Looked for only after the answer is in, when a dialog opened for this call could still be on
  // screen.
  EXPECT_EQ(shown_chooser(), nullptr);
  auto o = probe.wait(std::chrono::milliseconds(1));
  ASSERT_TRUE(o && o->resolved);
  EXPECT_EQ(o->value(), file.string());
  EXPECT_EQ(services_.picked_files(), std::vector<fs::path>{file});
  EXPECT_TRUE(services_.picked_folders().empty());
}

}  // namespace
}  // namespace pacewise::shell
