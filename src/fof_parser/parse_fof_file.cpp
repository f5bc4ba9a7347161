/*
 * Serves the page's import calls: it reads the arguments first, runs the import on the blocking
 * pool and answers when the work reports back. By default the answer is the whole record as JSON;
 * with holdRecord it is a short summary with a handle, and the record's text is written afterwards
 * into a body kept in HeldBodies. The reply is moved into a block shared by the task and its end
 * callback, so argument errors have to be rejected before that move. Cancelling goes through a
 * shared flag that RunningImports finds by import id and the running import polls.
 */
#include "fof_parser/parse_fof_file.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "common/async_runtime.h"
#include "common/utf8_text.h"
#include "fof_parser/debug_text.h"
#include "fof_parser/diagnostics.h"
#include "fof_parser/import_command.h"
#include "fof_parser/import_logger_file.h"
#include "fof_parser/record_body.h"
#include "fof_parser/session_json.h"

namespace pacewise::fof {

namespace {

// The cancel flags of the running imports that the page named by an id.
class RunningImports {
 public:
  static RunningImports& instance() {
    static RunningImports imports;
    return imports;
  }
  std::shared_ptr<std::atomic<bool>> start(std::uint64_t id) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    // A second import under the same id takes over the entry; the earlier one keeps its own flag
    // but can no longer be cancelled by id.
    flags_[id] = flag;
    return flag;
  }
  void end(std::uint64_t id, const std::shared_ptr<std::atomic<bool>>& flag) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(id);
    // Erases only the caller's own flag: if import 7 was started again meanwhile, the end of the
    // first run leaves the second run's entry in place.
    if (it != flags_.end() && it->second == flag) flags_.erase(it);
  }
  bool cancel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(id);
    if (it == flags_.end()) return false;
    // Only raises the flag, which the entry shares with the import; the entry itself stays until
    // end() removes it.
    it->second->store(true);
    return true;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> flags_;
};

// What the upload page shows of a held record, with the handle that names its body.
std::string held_summary_json(const ImportedSession& session, std::size_t points, std::uint64_t handle) {
  std::string out = "{\"handle\":" + std::to_string(handle) + ",\"points\":" + std::to_string(points);
  out += ",\"filename\":";
  append_json_string(out, session.filename);
  out += ",\"sample_rate\":";
  append_json_number(out, session.sample_rate);
  out += ",\"duration_seconds\":";
  append_json_number(out, session.duration_seconds);
  out += ",\"device_info\":{\"device\":";
  append_json_string(out, session.device_info.device);
  out += ",\"format\":";
  append_json_string(out, session.device_info.format);
  out += ",\"source_file\":";
  append_json_string(out, session.device_info.source_file);
  out += "}}";
  return out;
}

// Gives false for a key that is missing or null, and for arguments that are not an object. A value
// of another type rejects the call and gives nullopt, so the caller must test the optional itself
// before the flag inside it.
std::optional<bool> take_optional_flag(CommandCall& call, const std::string& key) {
  auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (it == call.args.end() || it->is_null()) return false;
  if (!it->is_boolean()) {
    call.reply.reject(wrong_argument_type_text(call.name, key, "a boolean", *it));
    return std::nullopt;
  }
  return it->get<bool>();
}

// The held road: the import reports its steps to the page's channel and can be cancelled; the
// record is written, kept as an upload body and answered as its summary.
void run_held_import(CommandCall call, std::string path, std::optional<std::filesystem::path> resource_dir) {
  std::optional<std::uint64_t> import_id;
  if (call.args.contains("importId") && !call.args["importId"].is_null()) {
    import_id = take_id_argument(call, "importId");
    if (!import_id) return;
  }
  // Without an id the flag is still made, so the code below can read it unconditionally; it is not
  // registered and stays false.
  auto cancelled =
      import_id ? RunningImports::instance().start(*import_id) : std::make_shared<std::atomic<bool>>(false);
  auto emit = [emit_to_page = call.emit_to_page, import_id](int percent, const char* message) {
    if (import_id && emit_to_page) emit_to_page(*import_id, {{"percent", percent}, {"message", message}});
  };
  struct Shared {
    // Empty until the task sets it. Each path through the task either sets it or throws, and
    // answer() relies on that when it gets no failure.
    std::optional<Result<std::string>> outcome;
    CommandReply reply;
    std::atomic<bool> answered{false};
  };
  auto shared = std::make_shared<Shared>();
  shared->reply = std::move(call.reply);
  // Answers the page once: as soon as the summary is known, or when the task ends.
  auto answer = [shared, import_id, cancelled](const char* failure) {
    // The task calls this itself once the summary is ready, and it runs again when the task ends.
    // The exchange lets the first call through; a later one, even with a failure from writing the
    // text, changes nothing for the page.
    if (shared->answered.exchange(true)) return;
    // From here on the id no longer cancels anything, though the record's text may still have to
    // be written.
    if (import_id) RunningImports::instance().end(*import_id, cancelled);
    if (failure) {
      shared->reply.reject(std::string("Parse task failed: ") + failure);
      return;
    }
    Result<std::string>& outcome = *shared->outcome;
    if (!outcome) {
      shared->reply.reject(utf8_lossy(outcome.error()));
      return;
    }
    shared->reply.resolve(std::move(outcome).value());
  };

  AsyncRuntime::instance().spawn_blocking(
      [shared, emit, cancelled, answer, path = std::move(path), resource_dir]() mutable {
        ImportProgress progress{emit, [cancelled] { return cancelled->load(); }};
        auto session = import_logger_file(path, resource_dir, &progress);
        if (!session) {
          shared->outcome.emplace(std::move(session).take_error());
          return;
        }
        // A cancel that arrived after the import last looked at the flag still counts here, before
        // a body is held.
        if (cancelled->load()) {
          shared->outcome.emplace(ErrorText{kImportCancelledText});
          return;
        }
        ImportedSession& record = *session;
        ImportedSession summary_fields;
        summary_fields.filename = record.filename;
        summary_fields.sample_rate = record.sample_rate;
        summary_fields.duration_seconds = record.duration_seconds;
        summary_fields.device_info = record.device_info;
        // The record's text is written after the answer, while the user fills in the form; an
        // upload sent before it is done waits for it.
        auto body = std::make_shared<PendingRecordBody>();
        // The handle is part of the summary, so the body must be registered before it has any
        // text.
        const std::uint64_t handle = HeldBodies::instance().hold(body);
        emit(100, "Parsed");
        // The point count has to be read before session_to_json takes the record over.
        shared->outcome.emplace(held_summary_json(summary_fields, record.data.size(), handle));
        answer(nullptr);
        try {
          body->finish(std::make_shared<RecordBody>(session_to_json(std::move(record))));
        } catch (...) {
          // Readers of the pending body block until finish(), so it must be called on failure too,
          // or they would wait for ever. The answer already given to the page stands.
          body->finish(nullptr);
          throw;
        }
      },
      answer);
}

}  // namespace

void run_import_command(CommandCall call, ImportTask task) {
  auto file_path = take_picked_path_argument(call, "filePath");
  if (!file_path) return;
  std::optional<std::filesystem::path> resource_dir;
  if (call.resource_dir) resource_dir = call.resource_dir();
  diagnostic_line("[fof_parser] resource_dir = " + debug_optional(resource_dir));
  const auto hold = take_optional_flag(call, "holdRecord");
  // An empty optional means the call has been rejected already, which is not the same as
  // holdRecord being false.
  if (!hold) return;
  if (*hold) {
    run_held_import(std::move(call), std::move(*file_path), std::move(resource_dir));
    return;
  }

  struct Shared {
    std::optional<Result<ImportedSession>> outcome;
    CommandReply reply;
  };
  // The end callback needs the reply after this function has returned, so it moves into a block
  // that both lambdas own.
  auto shared = std::make_shared<Shared>();
  shared->reply = std::move(call.reply);

  AsyncRuntime::instance().spawn_blocking(
      [shared, task = std::move(task), path = std::move(*file_path), resource_dir]() mutable {
        shared->outcome.emplace(task(std::move(path), std::move(resource_dir)));
      },
      [shared](const char* failure) {
        if (failure) {
          shared->reply.reject(std::string("Parse task failed: ") + failure);
          return;
        }
        // Read only when no failure was reported, as a task that throws leaves the outcome empty.
        Result<ImportedSession>& outcome = *shared->outcome;
        if (!outcome) {
          // The texts name the file by its system path, which need not be UTF-8.
          shared->reply.reject(utf8_lossy(outcome.error()));
          return;
        }
        std::string json;
        // The text is built in the end callback and not in the task, so an exception here is
        // turned into the same kind of rejection by hand.
        try {
          json = session_to_json(std::move(outcome).value());
        } catch (const std::exception& e) {
          shared->reply.reject(std::string("Parse task failed: ") + e.what());
          return;
        }
        shared->reply.resolve(std::move(json));
      });
}

// The task given here does the work when the record is not held; the held road calls
// import_logger_file itself, to pass it the progress hooks.
void parse_fof_file_command(CommandCall call) {
  run_import_command(std::move(call), import_blocking_task);
}

void cancel_fof_import_command(CommandCall call) {
  const auto id = take_id_argument(call, "importId");
  if (!id) return;
  // The answer is JSON text. True says that the flag was raised, not that the import has already
  // ended; false says that no running import has this id.
  call.reply.resolve(RunningImports::instance().cancel(*id) ? "true" : "false");
}

void release_parsed_record_command(CommandCall call) {
  const auto handle = take_id_argument(call, "handle");
  if (!handle) return;
  call.reply.resolve(HeldBodies::instance().release(*handle) ? "true" : "false");
}

}  // namespace pacewise::fof
