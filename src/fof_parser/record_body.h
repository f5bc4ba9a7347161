#pragma once
// The parsed record as the body of its upload, held on the native side (common/held_bodies.h).
// The page used to parse the record and post JSON.stringify of it, so the service has always
// received the page's spelling of the numbers: 10 for 10.0, 0.000001 for 1e-6,
// 15000000000000000 for 1.5e16, 1e+21 for 1e21, 0 for -0.0. The body keeps the record's text
// and respells its numbers that way while it is read; every other byte passes unchanged.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/held_bodies.h"

namespace pacewise::fof {

// One number of the record's text in the page's spelling; answers its length (at most 32).
std::size_t respell_json_number(std::string_view number, char* out);

class RecordBody final : public HeldBody {
 public:
  explicit RecordBody(std::string record_json);
  std::uint64_t size() const override { return size_; }
  const char* content_type() const override { return "application/json"; }
  std::unique_ptr<BodyReader> open() const override;

 private:
  std::string json_;
  std::uint64_t size_ = 0;
};

// A record body that is still being written: its handle is given out (and the summary shown)
// as soon as the import has ended; an upload that starts earlier waits for it.
class PendingRecordBody final : public HeldBody {
 public:
  // Hands over the finished body; a null body (the writing failed) reads as empty.
  void finish(std::shared_ptr<const RecordBody> body);
  std::uint64_t size() const override;
  const char* content_type() const override { return "application/json"; }
  std::unique_ptr<BodyReader> open() const override;
  bool ready() const override;

 private:
  const HeldBody* wait() const;
  mutable std::mutex mutex_;
  mutable std::condition_variable finished_;
  bool done_ = false;
  std::shared_ptr<const RecordBody> body_;
};

}  // namespace pacewise::fof
