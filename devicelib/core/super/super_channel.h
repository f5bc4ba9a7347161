#pragma once
// An exported logger channel: the float channels of one name across the merged parsers.
#include <cstdint>
#include <string>
#include <vector>

template <typename T>
class CParsedChannel;

struct SSuperChannelSource {
  uint64_t offset = 0;                       // where the source's parser starts on the common axis
  uint64_t duration = 0;                     // that parser's window
  CParsedChannel<float>* channel = nullptr;  // owned by its parser
};

class CSuperChannel {
 public:
  CSuperChannel(std::string name, uint64_t offset, uint64_t duration)
      : name_(std::move(name)), offset_(offset), duration_(duration) {}
  virtual ~CSuperChannel() = default;

  const std::string& GetName() const { return name_; }
  uint64_t GetOffset() const { return offset_; }
  uint64_t GetDuration() const { return duration_; }
  const std::vector<SSuperChannelSource>& GetSources() const { return sources_; }
  void AddSource(const SSuperChannelSource& source) { sources_.push_back(source); }

 private:
  std::string name_;
  uint64_t offset_;
  uint64_t duration_;
  std::vector<SSuperChannelSource> sources_;
};
