#pragma once
// The samples of a walk's sampled channels, stored behind it. The walk frames the packets,
// converts their values where it has just read them and decides all that their order decides
// (which times each channel takes, so that the running maximum is known at once), while the
// samples gathered so far are appended to their stores on every core, each channel's in the
// walk's order, by the library's workers (os/worker_pool.h). Lap, GPS and dropped kinds act on the parser as
// the walk goes, and so do latitude and longitude channels, whose samples may be refused by their value: the
// caller stores those at once.
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "os/worker_pool.h"

class CCanaleXRK;
class IRkChannel;

class DeferredStores {
 public:
  DeferredStores() = default;
  // Waits for the stores under way; what is still gathered is dropped.
  ~DeferredStores();
  DeferredStores(const DeferredStores&) = delete;
  DeferredStores& operator=(const DeferredStores&) = delete;

  // The count samples of one packet at timeUs, timeUs + period, ... (single: the one sample of
  // a single-sample packet), converted at once, where the walk has just read the packet.
  // False when the channel's samples cannot wait. Else result is what the store will answer
  // about their times: kStoreTimeNotAfter when one is not after the last time the channel took,
  // kStoreOutOfMemory once a store gave no record, else 0. (Not an optional: its flag and value,
  // written apart and read as one, stalled every packet of the walk.)
  bool Add(CCanaleXRK& channel, uint64_t timeUs, uint32_t count, const uint8_t* bytes, bool single,
           int& result);
  // Stores everything gathered and waits for it: false when a store gave no record, now or
  // before. Channels may be changed or removed after it.
  bool Flush();

 private:
  struct Sample {
    uint64_t timeUs;
    float value;
  };
  struct Queue {
    CCanaleXRK* channel;
    IRkChannel* parsed;
    std::vector<Sample> samples;
  };
  // Its queues are kept from batch to batch, with their room: only the first `used` are in use.
  struct Batch {
    std::vector<Queue> queues;
    size_t used = 0;
    size_t samples = 0;
    void Clear() {
      used = 0;
      samples = 0;
    }
  };

  // The gathered batch to the stores, once they are done with the one before.
  void HandOver();
  // Waits for the batch under way, taking its queues not yet taken.
  void WaitForStores();
  // One queue of the batch under way; what fails is kept for the walk.
  void StoreQueue(size_t q);
  // A batch too small to be worth threads, stored on the calling one.
  void StoreHere(Batch& batch);
  static bool Store(const Queue& queue);

  // Gathered by the walk; the one the stores work on.
  Batch gathering_;
  Batch storing_;
  uint32_t generation_ = 1;  // a channel's view of its last time is read again in a new one
  uint32_t batchNumber_ = 1;
  // A batch went to the workers: a file that never filled one stores its samples here.
  bool threaded_ = false;

  std::optional<os::WorkerBatch> stores_;  // storing_ under way
  std::mutex mutex_;
  std::atomic<bool> failed_{false};  // a store gave no record
  std::exception_ptr error_;         // what a store threw, for the walk to rethrow
};
