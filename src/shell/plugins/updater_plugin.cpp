// The updater plugin: asks the configured feed whether a newer version is offered, downloads
// the package into a private file beside the program with progress events for the page,
// verifies its minisign signature against the configured key and only then replaces the
// program file with it. The page restarts the program through the process plugin.
#include <atomic>
#include <memory>
#include <mutex>

#include "common/thread_pool.h"
#include "shell/plugins/minisign.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/program_file.h"
#include "shell/plugins/update_feed.h"
#include "shell/plugins/update_install.h"
#include "shell/plugins/update_transfer.h"

namespace pacewise::shell {

namespace {

// 1,048,576 bytes, which bounds the memory that a feed's answer can take.
constexpr std::size_t kFeedLimit = 1 << 20;

using update::PrivateDownload;

// An offered update, held for the page under a resource id.
struct Offer final : Resource {
  // The entry and the current version are filled in before the offer enters the table and are not
  // changed afterwards. The mutex guards the verified download.
  update::FeedEntry entry;
  std::string current_version;
  std::mutex mutex;
  std::unique_ptr<PrivateDownload> verified;  // after "download", until "install"
};

// Gives the page null for a date or notes that the feed left out; an empty text in the feed counts
// as left out.
nlohmann::json text_or_null(const std::string& text) {
  return text.empty() ? nlohmann::json() : nlohmann::json(text);
}

std::string refused(const std::string& reason) {
  return "Update refused: " + reason + "; nothing was installed";
}

// handle checks the arguments and queues a job; the network and file work happens in the jobs on
// worker_. A check stores an Offer in the resource table and gives the page its id, and the later
// commands find the offer again by that id.
class UpdaterPlugin final : public Plugin {
 public:
  UpdaterPlugin(std::shared_ptr<ResourceTable> resources, UpdaterOptions options)
      : resources_(std::move(resources)), options_(std::move(options)) {}
  // A download still running when the program closes is abandoned rather than waited for.
  ~UpdaterPlugin() override { closing_ = true; }

  const char* name() const override { return "updater"; }

  void setup(ShellServices& services) override {
    // Keeps a pointer, so the services must outlive the plugin. setup has to finish before the
    // first command, because the jobs read the fields set here without a lock.
    services_ = &services;
    const nlohmann::json settings = services.plugin_settings("updater");
    // An option given by the caller wins over the settings. Of the configured endpoints the first
    // is used, and a missing or malformed one leaves the endpoint empty, which check reports.
    if (options_.endpoint) {
      endpoint_ = *options_.endpoint;
    } else if (settings.is_object() && settings.contains("endpoints") && settings["endpoints"].is_array() &&
               !settings["endpoints"].empty() && settings["endpoints"][0].is_string()) {
      endpoint_ = settings["endpoints"][0].get<std::string>();
    }
    if (options_.pubkey) {
      pubkey_ = *options_.pubkey;
    } else if (settings.is_object() && settings.contains("pubkey") && settings["pubkey"].is_string()) {
      pubkey_ = settings["pubkey"].get<std::string>();
    }
    // An empty path means the program that is running now.
    program_file_ = options_.program_file.empty() ? running_program_file() : options_.program_file;
    transfer_.ca_file = options_.ca_file;
    current_version_ = services.app_version();
  }

  void handle(PluginCall call) override {
    if (call.command == "check") return check(std::move(call));
    if (call.command == "download_and_install" || call.command == "download" || call.command == "install")
      return with_offer(std::move(call));
    reject_unknown_command(call, name());
  }

 private:
  void check(PluginCall call) {
    // The job uses this and its own copy of the reply, since the call object is gone by the time
    // it runs.
    worker_.post([this, reply = call.reply] {
      if (options_.feed_is_placeholder) return resolve_json(reply, nullptr);
      if (endpoint_.empty()) return reply.reject("Update check failed: no update feed is configured");
      auto body = update::https_get_text(endpoint_, transfer_, kFeedLimit);
      if (!body) return reply.reject("Update check failed: " + body.error());
      std::string error;
      auto entry = update::read_feed(*body, error);
      if (!entry) return reply.reject("Update check failed: " + error);
      auto newer = update::compare_versions(entry->version, current_version_);
      if (!newer)
        return reply.reject("Update check failed: the version " + entry->version + " cannot be compared");
      // Equal and older versions end here. For 0.3.0 against 0.2.23 the result is 1, because 3 > 2
      // in the second place, and an offer is made.
      if (*newer <= 0) return resolve_json(reply, nullptr);
      auto offer = std::make_shared<Offer>();
      offer->entry = std::move(*entry);
      offer->current_version = current_version_;
      // The offer is added once it is complete, so a command that finds it by id sees all its
      // fields.
      const std::uint64_t rid = resources_->add(offer);
      resolve_json(reply, nlohmann::json{{"rid", rid},
                                         {"currentVersion", offer->current_version},
                                         {"version", offer->entry.version},
                                         {"date", text_or_null(offer->entry.pub_date)},
                                         {"body", text_or_null(offer->entry.notes)},
                                         {"rawJson", offer->entry.raw}});
    });
  }

  void with_offer(PluginCall call) {
    auto rid = id_argument(call, "rid");
    if (!rid) return;
    std::optional<std::uint64_t> channel;
    // An absent or null onEvent means that no progress events are sent; the download itself runs
    // the same way.
    if (auto it = call.args.find("onEvent"); it != call.args.end() && !it->is_null()) {
      channel = id_argument(call, "onEvent");
      if (!channel) return;
    }
    // Looked up before queueing, so an unknown id is answered at once and not after a download
    // that is still running.
    auto offer = resources_->get<Offer>(*rid);
    if (!offer) return call.reply.reject("update " + std::to_string(*rid) + " not found");
    worker_.post([this, offer, channel, command = call.command, reply = call.reply] {
      // Held for the whole job, download included, so no other job can replace or install this
      // offer's file meanwhile.
      std::lock_guard lock(offer->mutex);
      std::string error;
      // The three commands share this path: install skips the download, download stops once the
      // file is stored, and download_and_install goes on to the replacement.
      if (command != "install") {
        // Deletes the file of an earlier download first. If the new download fails, install then
        // has nothing to fall back on and says so.
        offer->verified.reset();
        auto download = download_verified(*offer, channel, error);
        if (!download) return reply.reject(error);
        if (command == "download") {
          offer->verified = std::move(download);
          return resolve_json(reply, nullptr);
        }
        offer->verified = std::move(download);
      }
      if (!offer->verified) return reply.reject("Update not downloaded yet: download it before installing");
      // A failed replacement leaves the verified file in the offer, so install can be called again
      // without another download.
      if (auto installed = offer->verified->replace(program_file_); !installed)
        return reply.reject(refused(installed.error()));
      // The file has become the program, so dropping the object deletes nothing. A second install
      // is answered as not downloaded.
      offer->verified.reset();
      resolve_json(reply, nullptr);
    });
  }

  void emit(std::optional<std::uint64_t> channel, nlohmann::json message) {
    if (channel) services_->emit_to_page(*channel, message);
  }

  // The package in a private file, once its signature has verified; nullptr with `error` set.
  std::unique_ptr<PrivateDownload> download_verified(const Offer& offer, std::optional<std::uint64_t> channel,
                                                     std::string& error) {
    // The key and the signature are parsed before a file is made or the server is asked, so a
    // malformed one costs no download.
    auto key = update::parse_public_key(pubkey_);
    if (!key) {
      error = refused(key.error());
      return nullptr;
    }
    auto signature = update::parse_signature(offer.entry.signature);
    if (!signature) {
      error = refused(signature.error());
      return nullptr;
    }
    auto created = PrivateDownload::create_beside(program_file_);
    if (!created) {
      error = refused(created.error());
      return nullptr;
    }
    // From here the file belongs to this local, so each return of nullptr below also deletes it.
    std::unique_ptr<PrivateDownload> download = std::move(created).value();
    bool written = true;
    // The handlers refer to locals of this function, which works because https_get does not return
    // until the transfer is over.
    update::TransferHandlers handlers{
        [&](std::optional<std::uint64_t> length) {
          emit(channel, {{"event", "Started"},
                         {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json()}}}});
        },
        [&](std::string_view chunk) {
          if (closing_) return false;
          // Sets the flag and returns false in one step. The transfer then ends with a general
          // text, and the flag lets the error below name the file that could not be written.
          if (!download->write(chunk)) return written = false;
          emit(channel, {{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
          return true;
        }};
    if (auto fetched = update::https_get(offer.entry.url, transfer_, handlers); !fetched) {
      error = "Update download failed: " +
              (written ? fetched.error() : "cannot write " + download->path().string());
      return nullptr;
    }
    // Flushing before the verification brings out a write error that the system had held back,
    // such as a full disk.
    if (auto flushed = download->finish(); !flushed) {
      error = "Update download failed: " + flushed.error();
      return nullptr;
    }
    // Tells the page that the bytes have arrived, not that they were accepted: the signature is
    // checked next, and a refusal reaches the page through the reply.
    emit(channel, {{"event", "Finished"}});
    // Checks the file on disk and not the chunks as they passed, so what is verified is the file
    // that replace renames over the program.
    if (auto verified = update::verify_file(*key, *signature, download->path()); !verified) {
      error = refused(verified.error());
      return nullptr;
    }
    return download;
  }

  std::shared_ptr<ResourceTable> resources_;
  UpdaterOptions options_;
  ShellServices* services_ = nullptr;
  std::string endpoint_;
  std::string pubkey_;
  std::string current_version_;
  std::filesystem::path program_file_;
  update::TransferOptions transfer_;
  // Set by the destructor on one thread and read on the worker at each chunk, hence atomic. The
  // next chunk after it is set ends the download.
  std::atomic<bool> closing_{false};
  SerialWorker worker_{kPluginJobFailure};  // last: its jobs use the members above until it has stopped
};

}  // namespace

// Giving make_resources_plugin the same table lets the page close an offer that it no longer
// wants.
std::unique_ptr<Plugin> make_updater_plugin(std::shared_ptr<ResourceTable> resources,
                                            UpdaterOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(resources), std::move(options));
}

}  // namespace pacewise::shell
