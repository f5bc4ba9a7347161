#include "core/super/file_record.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/parser/parser.h"
#include "core/super/super_parser.h"

namespace {

struct RawChannel {
  const char* name;
  const char* units;
};

const RawChannel kRawChannels[kRawGpsChannelCount] = {
    {"ECEF position_X", "m"},
    {"ECEF position_Y", "m"},
    {"ECEF position_Z", "m"},
    {"ECEF velocity_X", "m/s"},
    {"ECEF velocity_Y", "m/s"},
    {"ECEF velocity_Z", "m/s"},
    {"N Satellites", "#"},
    {"ITOW", "ms"},
    {"Week N", "#"},
};

template <typename T>
bool IsExported(const GpsChannelEntry<T>& entry) {
  return entry.info && !entry.samples.empty();
}

// Finds exported channel n and hands it to the visitor as float or double entry.
template <typename Visit>
auto VisitExported(const std::vector<GpsChannelEntry<float>>& floats,
                   const std::vector<GpsChannelEntry<double>>& doubles, int n, Visit visit)
    -> decltype(visit(static_cast<const GpsChannelEntry<float>*>(nullptr))) {
  if (n < 0) return visit(static_cast<const GpsChannelEntry<float>*>(nullptr));
  for (const auto& entry : floats) {
    if (IsExported(entry) && n-- == 0) return visit(&entry);
  }
  for (const auto& entry : doubles) {
    if (IsExported(entry) && n-- == 0) return visit(&entry);
  }
  return visit(static_cast<const GpsChannelEntry<float>*>(nullptr));
}

// The grid runs over the entry's window, which laps may stretch far beyond the data (a damaged
// lap of 49 days over 8 s of fixes); past the last fix it only holds the last values. So the held
// tail is kept whole as far as the entry's channels are logged, and past both them and the last
// fix for no longer than the fixes' own span or four hours, whichever is longer: every sound
// window, however long the logging went on without fixes, stays whole. How far the channels are
// logged is where the middle one of them ends (the upper middle of an even count), among those
// whose samples come at least every ten seconds on average: a damaged rate that spreads one
// measure's samples over weeks, or a stray late sample, would otherwise make the grid of held
// values hold hundreds of millions of points.
uint64_t GpsGridEnd(const SSuperParserEntry& entry, IRkGpsTrace& source) {
  constexpr uint64_t kShortestTailUs = uint64_t{4} * 3600 * 1000000;
  constexpr uint64_t kLoggingIntervalUs = uint64_t{10} * 1000000;
  const uint64_t end = entry.offset + entry.duration;
  const uint64_t first = source.GetFirstTime(), last = source.GetLastTime();
  if (last < first) return end;
  std::vector<uint64_t> ends;
  for (const auto& channel : entry.parser->GetChannels()) {
    const uint64_t count = channel->GetSampleCount();
    if (count < 2) continue;
    const uint64_t from = channel->GetFirstTime(), to = channel->GetLastTime();
    if (to > from && (to - from) / (count - 1) <= kLoggingIntervalUs) ends.push_back(to);
  }
  uint64_t logged = 0;
  if (!ends.empty()) {
    const auto middle = ends.begin() + static_cast<std::ptrdiff_t>(ends.size() / 2);
    std::nth_element(ends.begin(), middle, ends.end());
    logged = *middle;
  }
  // Fixes that start within the logging and run on for hours past it end in a stray stamp; fixes
  // that all lie hours past it are stray ones (a damaged first stamp drops every later fix).
  if (logged != 0 && last > logged + kShortestTailUs && (first <= logged || first > logged + kShortestTailUs))
    return std::max(logged + kShortestTailUs, entry.offset);
  if (last >= end) return last;
  const uint64_t held = std::max(last + std::max(last - first, kShortestTailUs), logged + kShortestTailUs);
  return held < end ? std::max(held, entry.offset) : end;
}

}  // namespace

const char* RawGpsChannelName(int k) {
  return k >= 0 && k < kRawGpsChannelCount ? kRawChannels[k].name : nullptr;
}

const char* RawGpsChannelUnits(int k) {
  return k >= 0 && k < kRawGpsChannelCount ? kRawChannels[k].units : nullptr;
}

double RawGpsChannelValue(const GpsFixRecord& fix, int k) {
  switch (k) {
    case 0:
      return fix.EcefXCm() * 0.01;
    case 1:
      return fix.EcefYCm() * 0.01;
    case 2:
      return fix.EcefZCm() * 0.01;
    case 3:
      return fix.EcefVxCms() * 0.01;
    case 4:
      return fix.EcefVyCms() * 0.01;
    case 5:
      return fix.EcefVzCms() * 0.01;
    case 6:
      return fix.NumSv();
    case 7:
      return fix.ITowMs();
    case 8:
      return fix.GpsWeek();
    default:
      return 0;
  }
}

SFileXRK::SFileXRK() = default;
SFileXRK::SFileXRK(std::string filePath) : path(std::move(filePath)) {}

SFileXRK::~SFileXRK() {
  parser.reset();
  superParser.reset();
}

SFileXRK::SFileXRK(SFileXRK&&) noexcept = default;
SFileXRK& SFileXRK::operator=(SFileXRK&&) noexcept = default;

size_t SFileXRK::FindRawFixFrom(uint64_t timeMs) const {
  auto it = std::lower_bound(rawFixes.begin(), rawFixes.end(), timeMs,
                             [](const GpsFixRecord& fix, uint64_t t) { return fix.LoggerTimeMs() < t; });
  return static_cast<size_t>(it - rawFixes.begin());
}

size_t SFileXRK::FindRawFixBefore(uint64_t timeMs) const {
  // One past the last fix before t: the end of a half-open window.
  return FindRawFixFrom(timeMs);
}

int SFileXRK::CopyRawFixWindow(int k, uint64_t start, uint64_t end, double* times, double* values,
                               int capacity) const {
  if (rawFixes.empty() || k < 0 || k >= kRawGpsChannelCount || capacity <= 0) return 0;
  if (rawFixes.front().LoggerTimeMs() >= end / 1000 || rawFixes.back().LoggerTimeMs() < start / 1000)
    return 0;
  const size_t first = FindRawFixFrom(start / 1000);
  const size_t last = FindRawFixBefore(end / 1000);
  int written = 0;
  for (size_t i = first; i < last && written < capacity; ++i, ++written) {
    times[written] = RawGpsFixSeconds(rawFixes[i]);
    values[written] = RawGpsChannelValue(rawFixes[i], k);
  }
  return written;
}

template <typename T>
int SFileXRK::CopyGpsWindow(const GpsChannelEntry<T>& channel, uint64_t start, uint64_t end, double* times,
                            double* values, int capacity) const {
  if (gpsTimes.empty() || capacity <= 0) return 0;
  if (gpsTimes.front() >= end || gpsTimes.back() < start) return 0;
  const size_t first =
      static_cast<size_t>(std::lower_bound(gpsTimes.begin(), gpsTimes.end(), start) - gpsTimes.begin());
  const size_t last = std::min(
      static_cast<size_t>(std::lower_bound(gpsTimes.begin(), gpsTimes.end(), end) - gpsTimes.begin()),
      channel.samples.size());
  int written = 0;
  for (size_t i = first; i < last && written < capacity; ++i, ++written) {
    times[written] = static_cast<double>(gpsTimes[i]) * 1e-6;
    values[written] = static_cast<double>(channel.samples[i]);
  }
  return written;
}

int SFileXRK::CopyGpsDoubleWindow(const GpsChannelEntry<double>& channel, uint64_t start, uint64_t end,
                                  double* times, double* values, int capacity) const {
  return CopyGpsWindow(channel, start, end, times, values, capacity);
}

int SFileXRK::CopyGpsFloatWindow(const GpsChannelEntry<float>& channel, uint64_t start, uint64_t end,
                                 double* times, double* values, int capacity) const {
  return CopyGpsWindow(channel, start, end, times, values, capacity);
}

void SFileXRK::ComputeGpsChannels(uint64_t periodUs) {
  if (gpsComputed || !superParser) return;
  gpsComputed = true;
  for (const auto& [key, entry] : superParser->GetEntries()) {
    IRkGpsTrace* source = entry.parser->PickGpsSource();
    if (!source) continue;
    source->ComputeChannels(periodUs, entry.offset, GpsGridEnd(entry, *source), gpsFloatChannels,
                            gpsDoubleChannels, gpsTimes);
  }
}

void SFileXRK::ComputeRawFixes() {
  if (rawFixesComputed || !superParser) return;
  rawFixesComputed = true;
  for (const auto& [key, entry] : superParser->GetEntries()) {
    IRkGpsTrace* source = entry.parser->PickGpsSource();
    if (source) source->GetRawFixes(rawFixes);
  }
}

int SFileXRK::GetExportedGpsChannelCount() const {
  return static_cast<int>(
      std::count_if(gpsFloatChannels.begin(), gpsFloatChannels.end(), IsExported<float>) +
      std::count_if(gpsDoubleChannels.begin(), gpsDoubleChannels.end(), IsExported<double>));
}

const GpsChannelInfo* SFileXRK::GetExportedGpsChannelInfo(int n) const {
  return VisitExported(
      gpsFloatChannels, gpsDoubleChannels, n,
      [](const auto* entry) -> const GpsChannelInfo* { return entry ? entry->info : nullptr; });
}

int64_t SFileXRK::GetExportedGpsSampleCount(int n) const {
  return VisitExported(gpsFloatChannels, gpsDoubleChannels, n, [](const auto* entry) -> int64_t {
    return entry ? static_cast<int64_t>(entry->samples.size()) : -1;
  });
}

int SFileXRK::CopyExportedGpsSamples(int n, double* times, double* values, int count) const {
  return VisitExported(gpsFloatChannels, gpsDoubleChannels, n, [&](const auto* entry) -> int {
    if (!entry) return -1;
    // Every sample has its time; a source that left fewer times than samples copies no more than there are.
    const size_t available = std::min(entry->samples.size(), gpsTimes.size());
    const size_t k = count > 0 ? std::min(static_cast<size_t>(count), available) : 0;
    for (size_t j = 0; j < k; ++j) {
      times[j] = static_cast<double>(gpsTimes[j]) * 1e-6;
      values[j] = static_cast<double>(entry->samples[j]);
    }
    return static_cast<int>(k);
  });
}
