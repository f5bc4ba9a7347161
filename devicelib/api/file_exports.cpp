// open_file, close_file_i, the lap count and the logger-channel functions.
#include <climits>
#include <exception>

#include "api/file_types.h"
#include "api/guarded_call.h"
#include "api/open_file_registry.h"
#include "api/parser_factory.h"
#include "core/channels/parsed_channel.h"
#include "core/parser/parser.h"
#include "core/parser/progress_sink.h"
#include "core/super/super_parser.h"
#include "foundation/fs/file_system.h"
#include "foundation/text/encoding.h"
#include "kelvane_device_library.h"
#include "os/file_descriptors.h"
#include "os/native_paths.h"
#include "os/wide_files.h"
#include "os/worker_pool.h"

namespace {

// The super-channel of an open file, or the error code.
struct ChannelLookup {
  const CSuperChannel* channel = nullptr;
  int error = 0;
};

// The checks run from file to data to channel index, so the error names the first thing that is
// absent. The channel belongs to the file's record, and the pointer must not be kept past its
// close.
ChannelLookup FindChannel(int file, int channel) {
  SFileXRK* record = FindOpenFile(file);
  if (!record) return {nullptr, KELVANE_UNKNOWN_FILE};
  if (!record->superParser) return {nullptr, KELVANE_NO_DATA};
  const auto& channels = record->superParser->GetChannels();
  if (channel < 0 || static_cast<size_t>(channel) >= channels.size())
    return {nullptr, KELVANE_CHANNEL_OUT_OF_RANGE};
  return {channels[static_cast<size_t>(channel)].get(), 0};
}

// Summed in 64 bits because a channel can have several sources; the exports narrow the total to
// int themselves.
uint64_t TotalSampleCount(const CSuperChannel& channel) {
  uint64_t total = 0;
  for (const auto& source : channel.GetSources()) total += source.channel->GetSampleCount();
  return total;
}

constexpr const char* kNotARegularFileText = "The file is not a regular file";

// A null or empty reason leaves the plain sentence without a colon.
std::u16string ParseFailureText(const char* what) {
  std::u16string text = u"The file could not be read";
  if (what && *what) text += u": " + Utf8ToWStr(what);
  return text;
}

int OpenFile(const std::string& path) {
  OpenFileRegistry& registry = Registry();
  // Cleared before any return, so the text belongs to the latest open. Refusals that set no text,
  // such as a refused type, leave it empty.
  registry.lastError.clear();
  for (const auto& [index, record] : registry.files) {
    if (record.path == path) return index;
  }
  // The number is used up even if the open is refused: after a refused first open, the next new
  // file gets 2. open_file also relies on this step to tell whether a new entry may exist.
  const int index = ++registry.lastIndex;
  // Whatever parallel step the open takes first starts the workers; the file keeps them.
  os::WorkerPoolUse workers;

  SFileXRK record(path);
  const std::u16string widePath = os::WidePath(path);
  if (!IsOpenableFileType(GetFileTypeFromExtension(widePath))) return KELVANE_OPEN_TYPE_REFUSED;
  // A FIFO or a device would hang the reader in its first read; a missing file is the reader's
  // own error.
  if (os::CheckRegularFile(path) == os::kNotARegularFile) {
    registry.lastError = kNotARegularFileText;
    return KELVANE_OPEN_FAILED;
  }

  ParserSetUp setUp;
  std::unique_ptr<IRkParser> made =
      ParserFactory(GetNullGestInfoWIP(), widePath, GetSystemTempFolder(), setUp);
  // A reason in the set-up means that preparing the file failed; a null parser without one means
  // that no parser was made for it.
  if (!made && !setUp.failure.empty()) {
    registry.lastError = WStrToUtf8(setUp.failure);
    return KELVANE_OPEN_FAILED;
  }
  if (!made) return KELVANE_OPEN_NO_PARSER;
  auto* parser = dynamic_cast<CParser*>(made.get());
  if (!parser) return KELVANE_OPEN_NOT_A_PARSER;
  // Ownership passes from the interface pointer to the record. The raw pointer stays usable below
  // because the record keeps the parser when it is moved into the registry.
  made.release();
  record.parser.reset(parser);
  record.superParser = std::make_unique<CSuperParser>();

  // Registered before parsing, so that a failed parse can be undone by CloseOpenFile. The local
  // record is moved from here on; use slot.
  auto [slot, inserted] = registry.files.emplace(index, std::move(record));
  if (!inserted) return KELVANE_OPEN_NOT_REGISTERED;
  registry.workFolders.emplace(index, std::move(setUp.workFolder));
  registry.workers.emplace(index, std::move(workers));

  ParseResult result;
  // An exception becomes an ordinary failed result, so it takes the same path as a failure the
  // parser reports itself: text kept, entry closed.
  try {
    parser->ParsaFile(result);
  } catch (const std::exception& error) {
    result = {false, ParseFailureText(error.what())};
  } catch (...) {
    result = {false, ParseFailureText(nullptr)};
  }
  if (!result.ok) {
    registry.lastError = WStrToUtf8(result.message);
    // This destroys the record, so neither slot nor parser may be used after it.
    CloseOpenFile(index);
    return KELVANE_OPEN_FAILED;
  }
  // Runs only after a successful parse. An exception from here reaches open_file, which closes the
  // entry.
  slot->second.superParser->Init({{0.0, parser}});
  return index;
}

}  // namespace

// Compares the index counter before and after to find what to undo. If file 1 is open and a new
// open throws after taking number 2, entry 2 is closed; if it throws before taking a number, file
// 1 stays open.
int open_file(const char* path) {
  const int before = Registry().lastIndex;
  return Guarded<int>(KELVANE_OPEN_NO_PARSER, [&] {
    try {
      return OpenFile(path ? path : "");
    } catch (...) {
      // Whatever failed, a half-made entry must not stay open.
      if (Registry().lastIndex != before) CloseOpenFile(Registry().lastIndex);
      throw;
    }
  });
}

// The pointer refers to the registry's own string, which the next open_file clears or replaces;
// copy the text to keep it.
const char* get_last_open_error() {
  return Registry().lastError.c_str();
}

// Answers the index itself on success. Closing the same index again gives the unknown-file error,
// as indices are not reused.
int close_file_i(int file) {
  return Guarded(-1, [&] { return CloseOpenFile(file) ? file : KELVANE_UNKNOWN_FILE; });
}

int get_laps_count(int file) {
  return Guarded(-1, [&] {
    SFileXRK* record = FindOpenFile(file);
    if (!record) return -1;
    if (!record->superParser) return -2;
    // Laps of all sessions are added in 64 bits, null sessions are skipped, and the sum is capped
    // at INT_MAX to fit the C result.
    uint64_t laps = 0;
    for (const auto& [number, session] : record->superParser->GetSessions()) {
      if (session) laps += session->laps.size();
    }
    return static_cast<int>(std::min<uint64_t>(laps, INT_MAX));
  });
}

int get_channels_count(int file) {
  return Guarded(-1, [&] {
    SFileXRK* record = FindOpenFile(file);
    if (!record) return -1;
    if (!record->superParser) return -2;
    return static_cast<int>(record->superParser->GetChannels().size());
  });
}

// Null stands for an unknown file, absent data and a bad channel index alike.
const char* get_channel_name(int file, int channel) {
  return Guarded<const char*>(nullptr, [&]() -> const char* {
    ChannelLookup found = FindChannel(file, channel);
    return found.channel ? found.channel->GetName().c_str() : nullptr;
  });
}

const char* get_channel_units(int file, int channel) {
  return Guarded<const char*>(nullptr, [&]() -> const char* {
    ChannelLookup found = FindChannel(file, channel);
    if (!found.channel) return nullptr;
    const auto& sources = found.channel->GetSources();
    // The first source speaks for the whole channel. A channel without sources answers an empty
    // text, which keeps it apart from the null of a failed lookup.
    return sources.empty() ? "" : sources.front().channel->GetUnits().c_str();
  });
}

int get_channel_samples_count(int file, int channel) {
  return Guarded(-1, [&] {
    ChannelLookup found = FindChannel(file, channel);
    if (!found.channel) return found.error;
    return static_cast<int>(std::min<uint64_t>(TotalSampleCount(*found.channel), INT_MAX));
  });
}

// Joins the samples of all sources into the caller's two buffers, in source order. With sources of
// 300 and 200 samples, count must be 500, and the second source is written from element 300 with
// room for 200.
int get_channel_samples(int file, int channel, double* times, double* values, int count) {
  return Guarded(-1, [&] {
    ChannelLookup found = FindChannel(file, channel);
    if (!found.channel) return found.error;
    // The count must match the total exactly, or nothing is written. A channel with more than
    // INT_MAX samples therefore cannot be copied, although its sample count is reported as
    // INT_MAX.
    if (count < 0 || TotalSampleCount(*found.channel) != static_cast<uint64_t>(count)) return 0;
    if (count > 0 && (!times || !values)) return 0;
    int written = 0;
    for (const auto& source : found.channel->GetSources()) {
      written +=
          static_cast<int>(source.channel->CopySamples(times + written, values + written, count - written));
    }
    return written;
  });
}
