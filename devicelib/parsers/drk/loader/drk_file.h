#pragma once
// One ".drk" analysis file in memory: its header and fixed blocks as the file holds them, the
// measure, lap and run tables in the form of the newest versions, the raw and float samples,
// and the measure objects. ReadDrackFile fills it; the later steps of a load (distance, best
// laps, run objects, formulas, built-in channels, the version-500 conversion, trigger files)
// are the virtual seams below.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parsers/drk/loader/drk_layout.h"
#include "parsers/drk/loader/drk_messages.h"
#include "parsers/drk/loader/math_definition.h"
#include "parsers/drk/loader/sample_block.h"
#include "parsers/drk/loader/vehicle_type.h"

class CSensori;
class CDRKMisura;
class DrkInput;
class DrkRun;

// The samples a measure is taken to have at most. A fuzzed header claims millions of samples in
// a few bytes: a fuzz build takes every path with fewer, and an input then takes seconds under
// the sanitizers rather than minutes.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr uint32_t kMostSamplesPerMeasure = uint32_t{1} << 12;
#else
inline constexpr uint32_t kMostSamplesPerMeasure = UINT32_MAX;
#endif

// The distance view: the current and the whole-file span, in ms and in distance.
struct DrkDistanceView {
  uint32_t startMs = 0, endMs = 0, fileStartMs = 0, fileEndMs = 0;
  float startDistance = 0, endDistance = 0, fileStartDistance = 0, fileEndDistance = 0;
};

// Where a run lies on the laps: its lap range, and the start of its first lap with the time to
// the end of its last, in ms from the start of the recording.
struct DrkRunWindow {
  uint16_t number = 0;
  uint16_t firstLap = 0, lastLap = 0;
  uint32_t startMs = 0, durationMs = 0;
  bool hasLaps = false;  // false: no lap names the run, and the window is lap 0's
};

// Per-measure working record (the rate record of the readers).
struct DrkMeasureInfo {
  int32_t first = 0;
  int32_t second = 0;
  int16_t periodMs = 0;
  int16_t rateHz = 0;
  int32_t decimals = 0;
  float minimum = 0;
  float mean = 0;
  float maximum = 0;
  float meanCounted = 0;
  uint32_t wordA = 0;
  uint32_t wordB = 0;
};

class CDRK {
 public:
  CDRK(std::u16string libraryFolder, std::u16string workFolder, CTipoVeicolo* vehicle, CSensori* sensors,
       CDRKGestMathChan* mathChannels, int32_t index);
  virtual ~CDRK();
  CDRK(const CDRK&) = delete;
  CDRK& operator=(const CDRK&) = delete;

  // 1 on success, 0 with code set. bodyFlag 0 reads the header and fixed blocks only.
  int ReadDrackFile(const std::u16string& path, int bodyFlag, int firstPassFlag, int reserved, int& code,
                    CTipoVeicolo* vehicle, int reservedIndex);
  DrkMessage MessageText(int32_t code) const;
  const std::vector<DrkMessage>& Messages() const { return messages_; }

  // The header and the fixed blocks of the file's version, from the file's start; for versions
  // 600 and 700 with their group sums (code 3). Code 2 for an unknown version, 1 for a short file.
  bool ReadFixedBlocks(DrkInput& input, int& code);

  // Buffers sized from the header and blocks; 0 (and nothing kept) when one cannot be had.
  int AllocateBuffers(bool rawWanted, bool floatWanted);
  void FreeBuffers();
  void SetMeasurePointers(bool raw, bool floats);

  // Version readers: 1, or 0 with code set. dropped is written by the version-400 reader only.
  int ReadDrackFileVers100(const std::u16string& path, int& dropped, bool noSamples, int& code);
  int ReadDrackFileVers400(const std::u16string& path, int& dropped, bool noSamples, int& code);
  int ReadDrackFileVers500(const std::u16string& path, int& dropped, bool noSamples, int& code);
  int ReadDrackFileVers550(const std::u16string& path, int& dropped, bool noSamples, int& code);
  int ReadDrackFileVers600(const std::u16string& path, int& dropped, bool noSamples, int& code);
  int ReadDrackFileVers700(const std::u16string& path, int& dropped, bool noSamples, int& code);
  int ReadBodyByVersion(const std::u16string& path, bool noSamples, int& dropped, int& code);

  // Fix-ups shared by the readers.
  void ComputeSizes();
  void FixMeasures();
  // Once the laps are read: math measures follow a recorded measure that the laps cover, in a
  // float block made anew for their counts.
  void FollowMeasuresTheLapsCover();
  void FixLaps();
  bool SyncRunsWithLaps();
  uint32_t MathSampleCount(uint32_t rateHz) const;
  // spanLimitMs: a recorded measure spanning more does not count when it also spans more than
  // twice what half of the recorded samples reach and twice the laps (once they are read), and,
  // at rateHz, would give more samples than every recorded measure holds together (0: every one
  // counts).
  uint32_t MathSampleCount(uint32_t rateHz, uint64_t spanLimitMs) const;
  // Twice the middle span (ms) of the recorded measures that have a rate and samples; 0 without
  // one. The measures of one recording span alike: one beyond this has a damaged rate or count,
  // and what is computed over the recording (distances) does not follow it.
  uint64_t RecordingSpanMs() const;
  // The span limit of the math measures' count: RecordingSpanMs when a recorded measure's span
  // is BeyondRecording (recording_span.h), else 0.
  uint64_t MathSpanLimitMs() const;
  uint64_t LargestFloatBlock() const { return drk::LargestFloatBlock(fileBytes_); }
  uint32_t ExpectedFileLength() const;
  int DropStaleMathMeasures();

  // Measures.
  bool ProcessMeasure(int32_t index, bool rawMode);
  bool DecodeRawMeasure(int32_t index, bool rawMode);
  bool ComputeMathMeasure(int32_t index);
  int ApplyMathDefinition(const DrkMathDefinition& definition, int32_t& index, bool& created);
  bool AddMathMeasure(const DrkMathDefinition& definition, bool builtIn, int16_t mathKind);
  bool ReplaceMathMeasure(const DrkMathDefinition& definition, int32_t index);
  // Removes math measure index and computes the math measures again; 0, or -1 when index is no
  // math measure.
  int RemoveMeasure(int32_t index);
  // Converts the raw samples of every stored measure into its float samples again.
  void ConvertAllMeasures();
  void BuildMeasureList();
  void ComputeMeasureSamples(int mode);

  // What the file holds.
  uint8_t* Header() { return header_.data(); }
  const uint8_t* Header() const { return header_.data(); }
  uint8_t* SessionBlock() { return session_.data(); }
  const uint8_t* SessionBlock() const { return session_.data(); }
  const uint8_t* TextBlock() const { return text_.data(); }
  const uint8_t* ChampionshipBlock() const { return championship_.data(); }
  const uint8_t* DeviceBlock() const { return device_.data(); }
  uint16_t Version() const { return HeaderValue<uint16_t>(drk::header::kVersion); }
  int32_t MeasureCount() const { return HeaderValue<int16_t>(drk::header::kMeasureCount); }
  int32_t StoredCount() const { return HeaderValue<int16_t>(drk::header::kStoredCount); }
  int32_t LapCount() const { return HeaderValue<int16_t>(drk::header::kLapCount); }
  uint32_t RunCount() const { return drk::Load<uint16_t>(session_.data(), drk::session::kRunCount); }
  int32_t ReferenceSpeed() const { return HeaderValue<int16_t>(drk::header::kReferenceSpeed); }
  int32_t SessionTypeCode() const { return drk::Load<int32_t>(championship_.data(), 596); }
  uint32_t DeviceCode() const { return drk::Load<uint32_t>(device_.data(), 4); }
  // The texts of the text and championship blocks, as UTF-8.
  std::string VehicleText() const;
  std::string TrackText() const;
  std::string RacerText() const;
  std::string ChampionshipText() const;
  const std::u16string& FirmwareText() const { return firmwareText_; }
  const std::u16string& HardwareText() const { return hardwareText_; }
  const std::u16string& FileName() const { return fileName_; }
  const std::u16string& Folder() const { return folder_; }
  std::u16string GetFilePath() const { return folder_ + fileName_; }
  // Whether the last read found the whole header and fixed blocks of a known version in the
  // file, with sound sums where the version has them.
  bool BlocksRead() const { return blocksRead_; }
  bool HeaderLoaded() const { return headerLoaded_ != 0; }
  bool BodyLoaded() const { return bodyLoaded_ != 0; }
  bool Modified() const { return modified_ != 0; }
  float SpeedFactor() const { return speedFactor_; }
  uint64_t TailSize() const { return tailSize_; }

  uint8_t* Measure(int32_t i) { return measures_.data() + static_cast<size_t>(i) * drk::kMeasureSize; }
  const uint8_t* Measure(int32_t i) const {
    return measures_.data() + static_cast<size_t>(i) * drk::kMeasureSize;
  }
  uint8_t* Sensor(int32_t i) { return sensors_.data() + static_cast<size_t>(i) * drk::kSensorSize; }
  const uint8_t* Sensor(int32_t i) const {
    return sensors_.data() + static_cast<size_t>(i) * drk::kSensorSize;
  }
  DrkMeasureInfo& Info(int32_t i) { return infos_[static_cast<size_t>(i)]; }
  uint8_t* Lap(int32_t i) { return laps_.data() + static_cast<size_t>(i) * drk::kLapSize; }
  const uint8_t* Lap(int32_t i) const { return laps_.data() + static_cast<size_t>(i) * drk::kLapSize; }
  bool HasLap(int32_t i) const {
    return i >= 0 && (static_cast<size_t>(i) + 1) * drk::kLapSize <= laps_.size();
  }
  uint8_t* Run(uint32_t i) { return runs_.data() + static_cast<size_t>(i) * drk::kRunSize; }
  const uint8_t* Run(uint32_t i) const { return runs_.data() + static_cast<size_t>(i) * drk::kRunSize; }
  const uint8_t* RunSummary(uint32_t i) const { return runSummaries_.data() + i * drk::kRunSummarySize; }
  const uint8_t* LapExtra(int32_t i) const {
    return lapExtras_.data() + static_cast<size_t>(i) * drk::kLapExtraSize;
  }
  const uint8_t* ExtraRecord(uint32_t i) const { return extras_.data() + i * drk::kExtraRecordSize; }
  // The float samples of measure i (sample count long), or null; the raw samples of a stored one.
  // Raw samples left in the file are read into their place in the raw block when asked for.
  float* Samples(int32_t i) const;
  const int16_t* RawSamples(int32_t i) const;
  // Raw samples that are read again from the file when next asked for: their memory goes back.
  void ReleaseRawSamples(int32_t i);
  uint32_t SampleCount(int32_t i) const {
    return std::min(drk::Load<uint32_t>(Measure(i), drk::measure::kSampleCount), kMostSamplesPerMeasure);
  }
  const std::vector<std::unique_ptr<CDRKMisura>>& MeasureList() const { return measureList_; }
  // Runs (versions 600 and above), distance and best laps: parsers/drk/runs/.
  const std::vector<std::unique_ptr<DrkRun>>& RunList() const { return runList_; }
  bool GetRunLaps(uint32_t run, bool byRecordIndex, uint16_t& first, uint16_t& last) const;
  // Each run record's window over its laps, in run-record order: the first lap that carries
  // its number and the laps right after it that do, as GetRunLaps finds them; a run no lap
  // carries takes lap 0.
  std::vector<DrkRunWindow> RunWindows() const;
  // The window of the laps first .. last: the first's start to the last's end (32-bit).
  DrkRunWindow RunWindowOfLaps(uint16_t first, uint16_t last) const;
  const std::vector<float>& DistanceSeries() const { return distance_; }
  float DistanceAt(uint32_t timeMs) const;
  const DrkDistanceView& DistanceView() const { return distanceView_; }
  bool BestLapFallback() const { return bestLapFallback_; }
  void ComputeRunDistance(DrkRun& run);
  size_t FloatBlockSize() const { return floats_.size(); }
  size_t RawBlockSize() const { return raw_.size(); }
  CSensori* Sensors() const { return sensors_holder_; }
  bool FilterSwitch() const { return filterSwitch_ != 0; }
  void SetFilterSwitch(bool on) { filterSwitch_ = on ? 1 : 0; }

  // The later steps of a load, filled by the issues that bring them.
  // Distance from the reference speed (parsers/drk/runs/drk_file_distance.cpp); false without a
  // usable reference. Best laps of the file and its runs; the lap distance table and view.
  virtual bool ComputeDistance();
  virtual void FindBestLaps();
  virtual void BuildLapTimeTable(bool reset);
  virtual void BuildRunList(CTipoVeicolo* vehicle, int reservedIndex);
  // Adds or updates the built-in math channel of kind 1-12 (defined with the formula engine).
  virtual bool AssicuraPresenzaCanaleMatematico(int kind, bool evaluate);
  // The trigger files of the library folder (parsers/drk/post_processing).
  virtual void RunTriggerFiles();
  // FIA group (kind 6) and limiter (kind 12) evaluation of a math measure.
  virtual bool ComputePostProcessingMeasure(int32_t index, int16_t mathKind);
  // What the post-processing reads: the folder of its trigger files and the run table's length.
  const std::u16string& LibraryFolder() const { return libraryFolder_; }
  uint32_t RunTableCount() const { return static_cast<uint32_t>(runs_.size() / drk::kRunSize); }
  // The version-500 sample road: the packed tail (input stands at its start, TailSize() long)
  // through the analysis companions. 1 with the raw samples in place, or 0 with code set.
  virtual int ReadVersion500Samples(DrkInput& input, int& code);
  // Float samples to raw samples of the early versions.
  virtual void ValueToRaw(int32_t index);

 protected:
  template <typename T>
  T HeaderValue(size_t offset) const {
    return drk::Load<T>(header_.data(), offset);
  }
  template <typename T>
  void SetHeaderValue(size_t offset, T value) {
    drk::Store<T>(header_.data(), offset, value);
  }

 private:
  friend class DrkReader;
  // The raw block from here on stays in the file (input stands at its start).
  void LeaveRawSamplesInFile(DrkInput&& input);
  int LoadFile(const std::u16string& path, int bodyFlag, int firstPassFlag, int reserved, int& code,
               CTipoVeicolo* vehicle, int reservedIndex);
  void ResetPerFile();
  void BuildVersionTexts();
  // The header's duration and float size from the measures' counts.
  void StoreDurationAndFloatSize();
  void FixUnitTexts();
  void ChooseReferenceSpeed();
  void ApplyMathDefinitions();
  bool IsReferenceCandidate(int32_t i) const;
  int32_t FirstOfKind3() const;
  void ComputeStatistics(int32_t i);
  bool RunBasedMathMeasure(int32_t index, int16_t mathKind);
  void FillFromDefinition(int32_t i, const DrkMathDefinition& definition);

  CTipoVeicolo* vehicle_;
  std::vector<DrkMessage> messages_;
  std::vector<std::unique_ptr<CDRKMisura>> measureList_;
  std::array<uint8_t, drk::kHeaderSize> header_{};
  std::array<uint8_t, drk::kSessionBlockSize> session_{};
  std::array<uint8_t, drk::kDeviceBlockSize> device_{};
  std::array<uint8_t, drk::kTextBlockSize> text_{};
  std::array<uint8_t, drk::kChampionshipBlockSize> championship_{};

  std::vector<uint8_t> measures_;
  std::vector<uint8_t> sensors_;
  std::vector<DrkMeasureInfo> infos_;
  std::vector<float*> floatPointers_;
  std::vector<uint8_t> laps_;
  std::vector<uint8_t> lapExtras_;
  std::vector<uint8_t> lapDistances_;
  std::vector<uint8_t> runs_;
  std::vector<uint8_t> runSummaries_;
  std::vector<uint8_t> extras_;
  DrkSampleBlock<int16_t> raw_;
  std::vector<int16_t*> rawPointers_;
  // Where the raw block lies in the file when its samples are read measure by measure, so that
  // the raw and float blocks are never both held whole; which stored measures are in memory.
  std::unique_ptr<DrkInput> rawFile_;
  uint64_t rawFileOffset_ = 0;
  mutable std::vector<uint8_t> rawHeld_;
  DrkSampleBlock<float> floats_;
  std::vector<float> distance_;
  std::vector<std::unique_ptr<DrkRun>> runList_;
  DrkDistanceView distanceView_;
  bool bestLapFallback_ = false;
  uint64_t lapsSpanMs_ = 0;  // the laps' durations together, once they are read
  uint64_t fileBytes_ = 0;   // the length of the file read, which bounds its float block

  bool blocksRead_ = false;
  int32_t modified_ = 0;
  std::u16string fileName_;
  std::u16string folder_;
  std::u16string firmwareText_;
  std::u16string hardwareText_;
  uint16_t bodyLoaded_ = 0;
  uint8_t headerLoaded_ = 0;
  int32_t bodyRequested_ = 0;
  uint64_t tailSize_ = 0;
  float speedFactor_ = 1.0f;
  CSensori* sensors_holder_;
  CDRKGestMathChan* mathChannels_;
  int32_t index_;
  uint8_t filterSwitch_ = 1;
  std::u16string libraryFolder_;
  std::u16string workFolder_;
};
