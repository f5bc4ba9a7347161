/*
 * Loads a tagged file into memory and turns it into channels, laps, sessions and texts. ParsaFile
 * lets DecodeAtomTags walk the bytes: tags reach FoundTag, and the data between them reaches
 * FoundUnknownData, which steps from packet to packet. Both move runningMax_, the latest accepted
 * time, which later bounds the closing lap. FinishContent must follow the walk, because it reads
 * the tags put aside and hands over the finished channels. The working maps are then dropped, and
 * a companion file may replace some texts.
 */
#include "parsers/tagged/tagged_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/channels/rk_channel.h"
#include "core/parser/progress_sink.h"
#include "foundation/fs/file_system.h"
#include "foundation/fs/path_text.h"
#include "foundation/log/log.h"
#include "foundation/process/parallel_each.h"
#include "os/whole_file.h"

namespace {

constexpr const char* kParsaFile = "CParserVantor_2Gv4::ParsaFile";
// The file length is kept in 32 bits.
constexpr uint64_t kLargestFile = std::numeric_limits<uint32_t>::max();

// Kinds after which the recording is taken to go on into a lap of its own only when more than a
// second is left.
bool IsClosingKind(uint8_t kind) {
  return kind == 3 || (kind >= 10 && kind <= 13) || kind == 16;
}

constexpr uint8_t kClosingLapKind = 10;
constexpr uint8_t kClosingLapClass = 7;
// Microseconds, so one second.
constexpr uint64_t kClosingLapMinimumGap = 1000000;

}  // namespace

CParserVantor_2Gv4::CParserVantor_2Gv4(IGestInfoWIP& sink, std::u16string workFolder, std::u16string filePath,
                                       std::u16string originalPath)
    : CParser(std::move(workFolder), filePath),
      sink_(sink),
      progressIgnored_(dynamic_cast<CNullGestInfoWIP*>(&sink) != nullptr),
      originalPath_(std::move(originalPath)) {
  // The companion file is looked for beside this path, so it must not stay empty.
  if (originalPath_.empty()) originalPath_ = filePath;
  // The size limit makes the casts to 32 bits exact. The two fields together tell ParsaFile what
  // happened: length 0 is an empty file, and a length without a start is a file that could not be
  // loaded.
  switch (os::ReadWholeFile(filePath, kLargestFile, file_)) {
    case os::WholeFileRead::kRead:
      fileLength_ = static_cast<uint32_t>(file_.size());
      fileStart_ = file_.empty() ? nullptr : file_.data();
      break;
    case os::WholeFileRead::kTooLarge:
      // Present and not empty, but not to be had in memory.
      fileLength_ = static_cast<uint32_t>(kLargestFile);
      fileStart_ = nullptr;
      break;
    case os::WholeFileRead::kNotFound:
      break;
  }
}

CParserVantor_2Gv4::~CParserVantor_2Gv4() {
  DEVICELIB_LOG(kLogModuleParsers, kLogDebug, "CParserVantor_2Gv4::~CParserVantor_2Gv4", u"%p",
                static_cast<const void*>(this));
}

// Failures come back in result, and exceptions thrown by the walk or the finishing steps are
// turned into a message. Once the progress level is open, each way out closes it.
void CParserVantor_2Gv4::ParsaFile(ParseResult& result) {
  progressTask_ = kNoTask;
  if (fileLength_ == 0) {
    DEVICELIB_LOG(kLogModuleParsers, kLogDebug, kParsaFile, u"Zero length file %s", GetFilePath().c_str());
    result = {false, u"Zero length file"};
    return;
  }
  if (!fileStart_) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, kParsaFile, u"Can't alloc memory");
    result = {false, u"Can't alloc memory"};
    return;
  }
  DEVICELIB_LOG(kLogModuleParsers, 5, kParsaFile, u"OK parsing file %s", GetFilePath().c_str());
  bool quit = false;
  progressTask_ = sink_.InizioLivello(&quit, 100, 1);
  if (quit) {
    DEVICELIB_LOG(kLogModuleParsers, 1, kParsaFile, u"Ext break");
    sink_.FineLivello(progressTask_, false);
    progressTask_ = kNoTask;
    // A stop by the user before the walk has no message, unlike the failures.
    result = {false, u""};
    return;
  }

  bool ok = false;
  std::u16string message;
  try {
    lastSession_ = 0;
    lastLapNumber_ = 0;
    bool walked = false;
    {
      // Left before any channel goes, on every way out: its end waits for the stores under way.
      DeferredStores stores;
      // Deferred storing is used only for files from a certain length; smaller ones store each
      // packet directly.
      deferred_ = fileLength_ >= deferredStoresFrom_ ? &stores : nullptr;
      try {
        walked = DecodeAtomTags(fileStart_, fileLength_, this);
        // Flush runs even after a failed walk. If it fails after a good one, StopOnFullStore
        // closes the progress level and the file counts as not walked.
        if (!stores.Flush() && walked) walked = StopOnFullStore() != kStopWalk;
      } catch (...) {
        // stores ends with this block, so the pointer to it must be cleared before the exception
        // travels on.
        deferred_ = nullptr;
        throw;
      }
      deferred_ = nullptr;
    }
    if (!walked) {
      DEVICELIB_LOG(kLogModuleParsers, kLogError, kParsaFile, u"Bad something");
      message = u"Something went bad: " + errorText_;
    } else if (tagCount_ == 0) {
      DEVICELIB_LOG(kLogModuleParsers, kLogError, kParsaFile, u"No tags found");
      message = u"No tags found";
      SalvaTagDiDebugSePresenti();
    } else if (srcTags_.empty()) {
      DEVICELIB_LOG(kLogModuleParsers, kLogError, kParsaFile, u"No configuration tags found");
      message = u"No configuration tags found";
      SalvaTagDiDebugSePresenti();
    } else {
      // This has to come first: it hands over the channels and adds the closing lap, and the steps
      // after it work on the finished content.
      FinishContent();
      FixDragChannels();
      LinkLapTimes();
      PurgeEmptyGpsSources();
      SalvaTagDiDebugSePresenti();
      ok = true;
    }
  } catch (...) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, kParsaFile, u"Exception caught!");
    message = u"Exception caught!";
    ok = false;
  }
  // Done after failures too. The index goes before the map because its pointers refer to the map's
  // channels.
  channelIndex_.clear();
  channelMap_.clear();
  arrayMap_.clear();
  groupMap_.clear();
  assemblers_.clear();
  if (ok) {
    try {
      RunCompanionStep();
    } catch (...) {
      // A companion that cannot be read leaves the file's own texts.
      DEVICELIB_LOG(kLogModuleParsers, kLogError, kParsaFile, u"Exception caught reading the companion file");
    }
  }
  sink_.FineLivello(progressTask_, ok);
  progressTask_ = kNoTask;
  result = {ok, ok ? std::u16string() : message};
}

void CParserVantor_2Gv4::FinishContent() {
  ReadSessionDateTime(dateTimeTags_);
  EstraiIdents(srcTags_, MutableSourceIdents());
  EstraiIdents(islvTags_, MutableSlaveIdents());
  HandOverChannels();
  // Each store writes out its own last window: one channel per core.
  ParallelEach(GetChannels(), [](const std::unique_ptr<IRkChannel>& channel) { channel->CloseStore(); });
  // The largest value stands for "no sample yet" and becomes 0 if no channel has any.
  uint64_t firstSampleTime = std::numeric_limits<uint64_t>::max();
  for (const auto& channel : GetChannels()) {
    if (channel->GetSampleCount() > 0) firstSampleTime = std::min(firstSampleTime, channel->GetFirstTime());
  }
  if (firstSampleTime == std::numeric_limits<uint64_t>::max()) firstSampleTime = 0;
  if (runningMax_ > 0) AddClosingLap(firstSampleTime);
}

// Adds a lap for the recording after the last lap record, up to the running maximum, or for the
// whole recording when there was no lap.
void CParserVantor_2Gv4::AddClosingLap(uint64_t firstSampleTime) {
  const uint64_t m = runningMax_;
  std::map<int32_t, int32_t> highestLap;
  int32_t lastSessionNumber = 0;
  uint64_t lastEnd = 0;
  bool closingKindSeen = false;
  for (const auto& [number, session] : GetSessions()) {
    if (!session) continue;
    int32_t& highest = highestLap[number];
    lastSessionNumber = std::max(lastSessionNumber, number);
    for (const auto& [key, lap] : session->laps) {
      // A lap without an end time has only collected splits and does not count as finished.
      if (!lap || lap->endTime == 0) continue;
      highest = std::max(highest, key);
      lastEnd = lap->endTime;
      if (IsClosingKind(lap->kind)) closingKindSeen = true;
    }
  }
  const auto found = highestLap.find(lastSessionNumber);
  const int32_t last = found == highestLap.end() ? 0 : found->second;

  uint64_t start = 0;
  if (last != 0 && closingKindSeen) {
    // After a closing kind the rest must be longer than a second: with the last end at 90 s, a
    // maximum of 90.8 s adds nothing and one of 95 s adds a lap of 5 s.
    if (lastEnd == 0 || lastEnd >= m || m - lastEnd <= kClosingLapMinimumGap) return;
    start = lastEnd;
  } else {
    start = GetLastLap() ? GetLastLap()->endTime : firstSampleTime;
    // A lap record may end after every accepted sample time: a lap from there would run
    // backwards.
    if (start > m) return;
  }
  // This key may already hold a lap with splits but no lap record; that lap is then completed
  // here.
  SRkLap* lap = GetOrCreateLap(lastSessionNumber, last + 1);
  if (!lap) return;
  lap->startTime = start;
  lap->lapTime = m - start;
  lap->endTime = m;
  lap->tagTime = m;
  lap->kind = kClosingLapKind;
  lap->mark = kClosingLapClass;
}

// After the base class has done its part, sessions without a date take the start time of the first
// session that has one. A day of 0 marks a missing date, as real days start at 1.
void CParserVantor_2Gv4::LinkLapTimes() {
  CParser::LinkLapTimes();
  const SessionMap& sessions = GetSessions();
  const SRkSession* dated = nullptr;
  for (const auto& [number, session] : sessions) {
    if (session && session->startDateTime.tm_mday != 0) {
      dated = session.get();
      break;
    }
  }
  if (!dated) return;
  const std::tm dateTime = dated->startDateTime;
  for (const auto& [number, session] : sessions) {
    if (session && session->startDateTime.tm_mday == 0) session->startDateTime = dateTime;
  }
}

std::u16string CParserVantor_2Gv4::DeviceDescription() const {
  const IdentMap& idents = GetSourceIdents();
  // Gives an empty text when there is no source tag or its record list is empty.
  if (idents.empty() || idents.begin()->second.empty()) return {};
  const IdentRecord& record = idents.begin()->second.front();
  uint32_t deviceCode = 0;
  uint32_t serial = 0;
  std::memcpy(&deviceCode, record.data() + 8, sizeof deviceCode);
  std::memcpy(&serial, record.data() + 12, sizeof serial);
  const std::string text = "device " + std::to_string(deviceCode) + ", serial " + std::to_string(serial);
  // The text is plain ASCII, so each char widens to one UTF-16 unit without a conversion.
  return std::u16string(text.begin(), text.end());
}

void CParserVantor_2Gv4::RunCompanionStep() {
  std::u16string folder;
  std::u16string name;
  SplitPath(originalPath_, &folder, &name, nullptr);
  const std::u16string companion = FindFileIgnoringCase(folder + name + u".drk");
  if (companion.empty() || !IFileSystem::IsFile(companion)) return;
  const std::u16string drkFolder = GetWorkFolder() + u"drk/";
  IFileSystem::CreateFolderTree(drkFolder, true);
  CompanionTexts texts;
  // Without a reader function the step ends here and the file's own texts stay.
  if (!readCompanionTexts_ || !readCompanionTexts_(companion, drkFolder, texts)) return;
  // An empty companion text does not overwrite what the file's tags gave.
  if (!texts.racer.empty()) SetRacerName(texts.racer);
  if (!texts.championship.empty()) SetChampionshipName(texts.championship);
  if (!texts.vehicle.empty()) SetVehicleName(texts.vehicle);
  if (!texts.sessionType.empty()) SetSessionTypeName(texts.sessionType);
  if (!texts.note.empty()) SetNoteText(texts.note);
}

// Walks the packets from offset on and returns how many bytes it used, or kStopWalk. The tag
// scanner goes on from there.
uint32_t CParserVantor_2Gv4::FoundUnknownData(const uint8_t* buffer, uint32_t length, uint32_t offset) {
  const uint8_t* const first = buffer + offset;
  const uint8_t* const end = buffer + length;
  const uint8_t* p = first;
  // Two bytes must be left, because HandlePacket reads the letter behind the "(".
  while (p < end - 1) {
    if (*p != '(') {
      // A tag may start here: the scanner looks again.
      if (!(p[0] == '<' && p[1] == 'h')) RecordBadData(OffsetOf(p));
      break;
    }
    const uint32_t used = HandlePacket(p);
    if (used == kStopWalk) return kStopWalk;
    if (used == 0) break;
    // Handlers measure a packet against the file's end, not this buffer's, so the step is held at
    // the end here.
    if (used >= static_cast<uint64_t>(end - p)) {
      p = end;
      break;
    }
    p += used;
  }
  const uint64_t consumed = static_cast<uint64_t>(p - first);
  // At least 1, or the scanner would come back to the same byte for ever.
  return consumed == 0 ? 1 : static_cast<uint32_t>(consumed);
}

void CParserVantor_2Gv4::RecordBadData(uint64_t) {
  // Only the number of bad places is kept, not where they are.
  ++badData_;
}

bool CParserVantor_2Gv4::ReportProgressToSink(uint64_t offset) {
  // Rounded to the nearest percent: offset 1 of 200 gives 1. The length is not 0 here, because
  // ParsaFile turns empty files away before the walk.
  const unsigned percent = static_cast<unsigned>(static_cast<double>(offset) * 100.0 / fileLength_ + 0.5);
  if (sink_.EseguitoStepLivello(progressTask_, percent)) return true;
  // A refusal by the sink ends the level at once; the callers then stop the walk.
  sink_.FineLivello(progressTask_, false);
  return false;
}
