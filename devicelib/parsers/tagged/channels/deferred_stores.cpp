#include "parsers/tagged/channels/deferred_stores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "core/channels/parsed_channel.h"
#include "foundation/settings/converter_options.h"
#include "parsers/tagged/channels/packet_channel.h"
#include "parsers/tagged/converters/lat_lon.h"

namespace {

// Samples gathered before they go to the stores: enough to keep every core busy a while, few
// enough that the walk's copy of them stays small.
constexpr size_t kSamplesPerBatch = 262144;

}  // namespace

DeferredStores::~DeferredStores() {
  stores_.reset();
}

bool DeferredStores::Add(CCanaleXRK& channel, uint64_t timeUs, uint32_t count, const uint8_t* bytes,
                         bool single, int& result) {
  CCanaleXRK::DeferredView& view = channel.deferred;
  if (view.generation != generation_) {
    // Nothing of the channel is under way: its store tells the last time it took.
    view.generation = generation_;
    auto* parsed = dynamic_cast<CParsedChannel<float>*>(channel.Parsed());
    view.waits = parsed && channel.StoresItsSamples() && !IsLatLonCode(parsed->GetFunctionCode());
    const std::optional<uint64_t> last = parsed ? parsed->LastTakenTime() : std::nullopt;
    view.hasLast = last.has_value();
    view.last = last.value_or(0);
    view.batch = 0;
  }
  if (!view.waits) return false;
  if (failed_) {
    result = kStoreOutOfMemory;
    return true;
  }
  if (view.batch != batchNumber_) {
    view.batch = batchNumber_;
    view.queue = static_cast<uint32_t>(gathering_.used++);
    if (view.queue == gathering_.queues.size()) gathering_.queues.emplace_back();
    Queue& queue = gathering_.queues[view.queue];
    queue.channel = &channel;
    queue.parsed = channel.Parsed();
    queue.samples.clear();
  }
  std::vector<Sample>& samples = gathering_.queues[view.queue].samples;
  const size_t first = samples.size();
  // Appended rather than resized first, which would zero what is written at once.
  IConverter& converter = channel.Converter();
  const uint64_t step = single ? 0 : channel.descriptor.period_us;
  const uint32_t size = channel.descriptor.sample_size;
  for (uint32_t i = 0; i < count; ++i)
    samples.push_back({timeUs + uint64_t{i} * step, converter.ToFloat(bytes + uint64_t{i} * size)});
  const Sample* out = samples.data() + first;
  // The store takes a time only after the last one it took, merged or stored alike.
  bool late = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (view.hasLast && out[i].timeUs <= view.last) {
      late = true;
      continue;
    }
    view.hasLast = true;
    view.last = out[i].timeUs;
  }
  gathering_.samples += count;
  if (gathering_.samples >= kSamplesPerBatch) HandOver();
  result = late ? kStoreTimeNotAfter : 0;
  return true;
}

void DeferredStores::HandOver() {
  // Loaded here once: the stores read the options on every core.
  ConverterOptions::Instance();
  WaitForStores();
  std::swap(gathering_, storing_);
  ++batchNumber_;
  threaded_ = true;
  // The longest queues first, so that no worker is left with a long one at the end.
  std::sort(storing_.queues.begin(), storing_.queues.begin() + static_cast<std::ptrdiff_t>(storing_.used),
            [](const Queue& a, const Queue& b) { return a.samples.size() > b.samples.size(); });
  // The walk keeps a core of its own busy: the workers alone take the queues, until it waits.
  stores_.emplace(
      storing_.used, os::WorkerCount(),
      [](void* context, size_t q) { static_cast<DeferredStores*>(context)->StoreQueue(q); }, this);
}

void DeferredStores::WaitForStores() {
  if (!stores_) return;
  stores_->Join();
  stores_.reset();
  storing_.Clear();
}

bool DeferredStores::Flush() {
  if (!threaded_ && gathering_.samples < kSamplesPerBatch) {
    StoreHere(gathering_);
    ++batchNumber_;
  } else if (gathering_.samples > 0) {
    HandOver();
  }
  WaitForStores();
  ++generation_;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return !failed_;
}

void DeferredStores::StoreQueue(size_t q) {
  try {
    if (!Store(storing_.queues[q])) failed_ = true;
  } catch (...) {
    failed_ = true;
    const std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
  }
}

void DeferredStores::StoreHere(Batch& batch) {
  try {
    for (size_t q = 0; q < batch.used; ++q) {
      if (!Store(batch.queues[q])) failed_ = true;
    }
  } catch (...) {
    failed_ = true;
    if (!error_) error_ = std::current_exception();
  }
  batch.Clear();
}

bool DeferredStores::Store(const Queue& queue) {
  for (const Sample& sample : queue.samples) {
    if (queue.parsed->StoreValore(sample.timeUs, sample.value) == kStoreOutOfMemory) return false;
  }
  return true;
}
