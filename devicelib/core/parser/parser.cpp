/*
 * Holds what a parser has collected, such as channels, sessions with laps, GPS sources, events and
 * odometer records, and answers queries about it. The Add methods fill the containers, and the
 * name getters read the current session, if there is one. GetTimeRange measures the span of the
 * data, LinkLapTimes builds lap starts from it, and ShiftTimes moves the stored times by one
 * common distance. Pointers and references handed out stay owned by the parser.
 */
#include "core/parser/parser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "core/channels/parsed_channel.h"
#include "core/channels/rk_channel.h"
#include "foundation/process/load_state.h"
#include "foundation/process/parallel_each.h"
#include "foundation/text/encoding.h"

namespace {

// The name getters return references, so without a session they need an object that outlives the
// call.
const std::string& EmptyText() {
  return SharedEmptyString;
}

template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Fields of a 36-byte odometer record.
constexpr size_t kOdometerWord = 16;
constexpr size_t kOdometerValue = 20;
constexpr size_t kOdometerFlags = 32;
constexpr uint32_t kOdometerValid = 1u << 0;
constexpr uint32_t kOdometerFloatValue = 1u << 5;

bool OdometerValid(const OdometerRecord& record) {
  return (ReadAt<uint32_t>(record.data(), kOdometerFlags) & kOdometerValid) != 0;
}

// Flag bit 5 tells how to read the same four bytes. With flags 0x21, valid and float, the bytes
// 0x42C80000 mean 100.0; without bit 5, an integer 100 is converted to 100.0.
float OdometerValue(const OdometerRecord& record) {
  if (ReadAt<uint32_t>(record.data(), kOdometerFlags) & kOdometerFloatValue) {
    return ReadAt<float>(record.data(), kOdometerValue);
  }
  return static_cast<float>(ReadAt<uint32_t>(record.data(), kOdometerValue));
}

}  // namespace

CParser::CParser(std::u16string workFolder, std::u16string filePath)
    : workFolder_(std::move(workFolder)), filePath_(std::move(filePath)) {}

CParser::~CParser() {
  // Sources first, then channels (each removes its own store), then sessions with their laps.
  gpsSources_.clear();
  // Each channel removes its own store, and a removal waits on the file system: one per core.
  try {
    // Channels reset here leave null pointers, so the later clear has only those to destroy that
    // the threads did not reach. An exception leaving the destructor would end the program.
    ParallelEach(channels_, [](std::unique_ptr<IRkChannel>& channel) { channel.reset(); });
  } catch (...) {
    // No room for the threads: the clear below removes them here.
  }
  channels_.clear();
  sessions_.clear();
  pendingSession_.reset();
}

void CParser::SetErrorText(const std::string& text) {
  if (&text != &message_) message_ = text;
}

const std::string& CParser::GetErrorText() const {
  return message_;
}

const ChannelList& CParser::GetChannels() const {
  return channels_;
}

// Not const because the summaries are refreshed before the map is handed out. A session entry may
// be null, which the loops over sessions allow for.
const SessionMap& CParser::GetSessions() {
  for (auto& [number, session] : sessions_) {
    if (session) session->UpdateSummary();
  }
  return sessions_;
}

const std::string& CParser::GetVehicleName() const {
  return currentSession_ ? currentSession_->vehicle : EmptyText();
}
const std::string& CParser::GetTrackName() const {
  return currentSession_ ? currentSession_->track : EmptyText();
}
const std::string& CParser::GetRacerName() const {
  return currentSession_ ? currentSession_->racer : EmptyText();
}
const std::string& CParser::GetChampionshipName() const {
  return currentSession_ ? currentSession_->championship : EmptyText();
}
const std::string& CParser::GetSessionTypeName() const {
  return currentSession_ ? currentSession_->sessionType : EmptyText();
}
const std::string& CParser::GetNoteText() const {
  return currentSession_ ? currentSession_->note : EmptyText();
}

const IdentMap& CParser::GetSourceIdents() const {
  return sourceIdents_;
}
const IdentMap& CParser::GetSlaveIdents() const {
  return slaveIdents_;
}

const std::tm& CParser::GetDateTime() const {
  return currentSession_ ? currentSession_->startDateTime : dateTime_;
}

const std::u16string& CParser::GetFilePath() const {
  return filePath_;
}

IRkGpsTrace* CParser::FindGpsSource(const std::string& name) const {
  auto it = gpsSources_.find(name);
  return it == gpsSources_.end() ? nullptr : it->second.get();
}

// Adds to the set without clearing it, so names from several parsers can be merged. CopyTempFiles
// appends in the same way, whereas GetOdometerNames starts from an empty list.
void CParser::CollectGpsSourceNames(std::set<std::string>& names) const {
  for (const auto& [name, source] : gpsSources_) names.insert(name);
}

void CParser::CopyTempFiles(std::vector<std::u16string>& paths) const {
  paths.insert(paths.end(), tempFiles_.begin(), tempFiles_.end());
}

void CParser::GetOdometerNames(std::vector<std::u16string>& names) const {
  names.clear();
  for (const auto& [name, records] : odometers_) names.push_back(name);
}

void CParser::GetOdometerRecords(const std::u16string& name, std::vector<OdometerRecord>& records) const {
  auto it = odometers_.find(name);
  if (it == odometers_.end()) {
    records.clear();
  } else {
    records = it->second;
  }
}

// Finds the first and last valid records in the order they were added. The outputs have meaning
// only when the result is true.
bool CParser::GetOdometerSpan(const std::u16string& name, uint32_t& firstWord, uint32_t& lastWord,
                              float& firstValue, float& lastValue) const {
  auto it = odometers_.find(name);
  if (it == odometers_.end() || it->second.empty()) {
    firstWord = lastWord = 0;
    firstValue = lastValue = 0;
    return false;
  }
  const auto& records = it->second;
  auto first = std::find_if(records.begin(), records.end(), OdometerValid);
  if (first == records.end()) return false;
  // This search can't fail, since a valid record was found from the front. With validity no, yes,
  // yes, no it stops at index 2; a single valid record serves as both ends.
  auto last = std::find_if(records.rbegin(), records.rend(), OdometerValid);
  firstWord = ReadAt<uint32_t>(first->data(), kOdometerWord);
  firstValue = OdometerValue(*first);
  lastWord = ReadAt<uint32_t>(last->data(), kOdometerWord);
  lastValue = OdometerValue(*last);
  return true;
}

void CParser::GetEvents(std::vector<std::pair<uint64_t, std::u16string>>& events) const {
  events.clear();
  for (const auto& [time, text] : events_) events.emplace_back(time, Utf8ToWStr(text));
}

const std::map<std::string, float>* CParser::GetSessionFloatValues() const {
  return currentSession_ ? &currentSession_->floatValues : nullptr;
}

std::u16string CParser::DeviceDescription() const {
  return {};
}

const TrackRecord* CParser::GetTrackRecord() const {
  return currentSession_ ? &currentSession_->trackRecord : nullptr;
}

// Start begins at the largest value and end at 0, so the first real time replaces both. With no
// data they stay that way, and a start above the end tells the caller the range is empty.
ParserTimeRange CParser::GetTimeRange() {
  ParserTimeRange range;
  range.start = std::numeric_limits<uint64_t>::max();
  range.end = 0;
  for (const auto& channel : channels_) {
    // A channel without samples has no times to contribute, and its period is left out as well.
    if (channel->GetSampleCount() == 0) continue;
    range.start = std::min(range.start, channel->GetFirstTime());
    range.end = std::max(range.end, channel->GetLastTime());
    range.largestPeriod = std::max(range.largestPeriod, channel->GetSamplePeriod());
  }
  for (const auto& [name, source] : gpsSources_) {
    range.start = std::min(range.start, source->GetFirstTime());
    range.end = std::max(range.end, source->GetLastTime());
    int16_t week = 0;
    uint32_t tow = 0;
    source->GetLastGpsTime(week, tow);
    // The latest GPS time of all sources.
    if (week > range.gpsWeek || (week == range.gpsWeek && tow > range.gpsTowMs)) {
      // The week decides first: week 2200 with 500 ms is later than week 2199 with 900 ms.
      range.gpsWeek = week;
      range.gpsTowMs = tow;
    }
  }
  for (const auto& [number, session] : GetSessions()) {
    if (!session) continue;
    for (const auto& [lapNumber, lap] : session->laps) {
      if (!lap) continue;
      // The lap's beginning is derived from its tag time and duration, as 90000 - 30000 = 60000.
      // Its startTime can't be used, because LinkLapTimes sets that from this very range.
      range.start = std::min(range.start, lap->tagTime - lap->lapTime);
      range.end = std::max(range.end, lap->endTime);
    }
  }
  return range;
}

void CParser::ShiftTimes(uint64_t start, uint64_t offset, uint64_t lastEnd) {
  // Unsigned wrap-around makes moves to earlier times work: start 1000 and offset 400 give 2^64 -
  // 600, and adding that to an end time of 1500 yields 900.
  const uint64_t d = offset - start;
  for (auto& [name, source] : gpsSources_) source->ShiftTimes(start, offset);
  // Each channel rewrites its own store: one channel per core.
  ParallelEach(channels_,
               [start, offset](std::unique_ptr<IRkChannel>& channel) { channel->ShiftTimes(start, offset); });
  SRkLap* lastLap = nullptr;
  for (auto& [number, session] : sessions_) {
    if (!session) continue;
    for (auto& [lapNumber, lap] : session->laps) {
      if (!lap) continue;
      lap->tagTime += d;
      lap->startTime += d;
      lap->endTime += d;
      for (auto& [splitNumber, split] : lap->splits) {
        if (!split) continue;
        split->startTime += d;
        split->endTime += d;
        split->tagTime += d;
      }
      lastLap = lap.get();
    }
  }
  // The last non-null lap in iteration order ends at lastEnd as given, replacing its shifted end.
  // The caller must therefore pass a time on the new scale.
  if (lastLap) lastLap->endTime = lastEnd;
  for (auto& event : events_) event.first += d;
}

// Chains the laps without gaps, also across sessions. With a range start of 100 and lap ends of
// 250 and 400, the laps start at 100 and 250. End times must be final beforehand.
void CParser::LinkLapTimes() {
  uint64_t running = GetTimeRange().start;
  for (auto& [number, session] : sessions_) {
    if (!session) continue;
    for (auto& [lapNumber, lap] : session->laps) {
      if (!lap) continue;
      lap->startTime = running;
      running = lap->endTime;
    }
  }
}

// A tie keeps the source met first, and a NaN quality never wins, because the comparison is
// strict. The result is null when no quality exceeds 0. Entries must not be null here;
// PurgeEmptyGpsSources removes such entries.
IRkGpsTrace* CParser::PickGpsSource() const {
  IRkGpsTrace* best = nullptr;
  double bestQuality = 0;
  for (const auto& [name, source] : gpsSources_) {
    const double quality = source->GetQuality();
    if (quality > bestQuality) {
      best = source.get();
      bestQuality = quality;
    }
  }
  return best;
}

void CParser::PurgeEmptyGpsSources() {
  std::erase_if(gpsSources_, [](const auto& entry) { return !entry.second || !entry.second->HasData(); });
}

void CParser::AddChannel(std::unique_ptr<IRkChannel> channel) {
  if (channel) channels_.push_back(std::move(channel));
}

// Keeps channel names distinct by numbering repeats: a second RPM becomes "RPM dup 1", a third
// "RPM dup 2". The set of names is kept between calls, so adding many channels does not rescan the
// whole list each time.
void CParser::AddChannelUnique(std::unique_ptr<IRkChannel> channel) {
  if (!channel) return;
  // Channels can also arrive through AddChannel, which does not update the name set. A different
  // count or last channel reveals that, and the set is rebuilt; the counters restart with it
  // because they rely on the old names.
  if (namedChannels_ != channels_.size() || (!channels_.empty() && channels_.back().get() != lastNamed_)) {
    channelNames_.clear();
    lastDuplicate_.clear();
    for (const auto& other : channels_)
      if (other) channelNames_.insert(other->GetName());
  }
  const std::string name = NormalizeChannelName(channel->GetName());
  if (channelNames_.contains(name)) {
    // Names are only added while these are kept: every number below the last one given for a
    // name is still taken.
    uint64_t& n = lastDuplicate_[name];
    std::string candidate;
    do {
      // The loop is still needed with a stored counter, since a channel may have come in already
      // named "RPM dup 1".
      candidate = name + " dup " + std::to_string(++n);
    } while (channelNames_.contains(candidate));
    channel->SetName(std::move(candidate));
  }
  // Inserted after any renaming, so the set holds the final name. The raw pointer below has to be
  // taken before the move empties channel.
  channelNames_.insert(channel->GetName());
  lastNamed_ = channel.get();
  channels_.push_back(std::move(channel));
  namedChannels_ = channels_.size();
}

void CParser::AddTempFile(const std::u16string& path) {
  tempFiles_.push_back(path);
}

void CParser::AddEvent(uint64_t time, const std::string& textUtf8) {
  events_.emplace_back(time, textUtf8);
}

// The first record under a name creates its list. Records keep their arrival order, which
// GetOdometerSpan relies on for first and last.
void CParser::AddOdometerRecord(const std::u16string& name, const OdometerRecord& record) {
  odometers_[name].push_back(record);
}
