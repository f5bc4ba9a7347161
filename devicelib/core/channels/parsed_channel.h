#pragma once
// One logger channel while a file is open: name, units, period, descriptive attributes, and its
// samples as packed (time, value) records in a work file "<folder>/<number>.tmp" that is mapped
// one window at a time. The work file is created with the channel and deleted with it.
//
// T is float for ordinary channels, double for channels that need the precision (latitude,
// longitude). Callers reach it through IRkChannel.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "core/channels/rk_channel.h"
#include "core/series/time_value_pair.h"

class MemoryMappedArray;

// '%' and '_' become blanks, then blanks and tabs go from both ends.
std::string NormalizeChannelName(std::string name);

template <typename T>
class CParsedChannel final : public IRkChannel {
 public:
  using Record = TimeValuePair<T>;

  // The store is created at once; a store that cannot be created or mapped does not fail the
  // construction: CheckStore answers false and appends answer kStoreNoRecord.
  CParsedChannel(std::string name, int32_t number, const std::u16string& workFolder);
  ~CParsedChannel() override;
  CParsedChannel(const CParsedChannel&) = delete;
  CParsedChannel& operator=(const CParsedChannel&) = delete;

  bool AddPeriodCount(uint64_t period, uint64_t start, uint64_t end, uint32_t& count) override;
  bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, TimeValuePair<double>* out,
                     uint32_t index, uint32_t clearCount) override;
  bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, TimeValuePair<float>* out, uint32_t index,
                     uint32_t clearCount) override;
  bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, double* out, uint32_t index,
                     uint32_t clearCount) override;
  bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, float* out, uint32_t index,
                     uint32_t clearCount) override;
  uint64_t GetValori(TimeValuePair<double>* out, uint64_t capacity) override;
  uint64_t GetValori(TimeValuePair<float>* out, uint64_t capacity) override;
  uint64_t CopySamples(double* times, double* values, int32_t capacity) override;
  uint32_t CopySamplesInRange(uint64_t start, uint64_t end, double* times, double* values,
                              uint32_t capacity) override;

  void SetName(std::string name) override;
  const std::string& GetName() const override { return name_; }
  void SetUnitsWide(const std::u16string& units) override;
  void SetUnits(const std::string& units) override { units_ = units; }
  const std::string& GetUnits() const override { return units_; }
  void SetDecimals(int32_t decimals) override {
    decimals_ = decimals;
    decimalsSet_ = true;
  }
  int32_t GetDecimals() const override { return decimals_; }
  bool HasDecimals() const override { return decimalsSet_; }
  float GetFrequency() const override { return frequency_; }
  uint64_t GetSamplePeriod() const override { return period_; }
  uint64_t GetSampleCount() override;
  uint64_t CountSamplesInRange(uint64_t start, uint64_t end) override;
  uint64_t GetFirstTime() const override;
  uint64_t GetLastTime() const override;
  float GetMinValueFloat() const override;
  double GetMinValue() const override;
  float GetMaxValueFloat() const override;
  double GetMaxValue() const override;

  void SetSpeedFlag(uint8_t flag) override { speedFlag_ = flag; }
  uint8_t GetSpeedFlag() const override { return speedFlag_; }
  void SetLateralAccFlag(uint8_t flag) override { lateralAccFlag_ = flag; }
  uint8_t GetLateralAccFlag() const override { return lateralAccFlag_; }
  void SetDrkTypeFlag(uint8_t flag) override { drkTypeFlag_ = flag; }
  uint8_t GetDrkTypeFlag() const override { return drkTypeFlag_; }
  void SetFunctionCode(uint32_t code) override { functionCode_ = code; }
  uint32_t GetFunctionCode() const override { return functionCode_; }
  void SetDataType(uint32_t type) override { dataType_ = type; }
  uint32_t GetDataType() const override { return dataType_; }
  void SetDescriptorFlags(uint32_t flags) override { descriptorFlags_ = flags; }
  uint32_t GetDescriptorFlags() const override { return descriptorFlags_; }
  void SetDrkTypeFlag2(uint8_t flag) override { drkTypeFlag2_ = flag; }
  uint8_t GetDrkTypeFlag2() const override { return drkTypeFlag2_; }
  void SetDescriptorBit10(uint8_t flag) override { descriptorBit10_ = flag; }
  uint8_t GetDescriptorBit10() const override { return descriptorBit10_; }
  void SetReportIndex(uint16_t index) override { reportIndex_ = index; }
  uint16_t GetReportIndex() const override { return reportIndex_; }
  void SetReportType(uint32_t type) override { reportType_ = type; }
  uint32_t GetReportType() const override { return reportType_; }
  void SetDescriptorWord(uint16_t word) override { descriptorWord_ = word; }
  uint16_t GetDescriptorWord() const override { return descriptorWord_; }
  void SetDescriptorValue(uint32_t value) override { descriptorValue_ = value; }
  uint32_t GetDescriptorValue() const override { return descriptorValue_; }
  void SetSamplePeriod(uint64_t period) override;
  void SetStepValues(bool step) override { stepValues_ = step; }
  bool GetStepValues() const override { return stepValues_; }
  uint8_t GetDescriptorBit1() const override { return descriptorBit1_; }
  void SetDescriptorBit1(uint8_t flag) override { descriptorBit1_ = flag; }
  uint32_t GetSpareWord() const override { return spareWord_; }
  uint8_t GetSpareFlag() const override { return spareFlag_; }

  int32_t StoreValore(uint64_t time, double value) override;
  int32_t StoreValore(uint64_t time, float value) override;
  void CloseStore() override;
  void ShiftTimes(uint64_t from, uint64_t to) override;

  void GetIntervalHistogram(std::map<std::string, int32_t>& out) const override;
  void WriteStatistics(std::ostream& out) const override;

  bool CheckStore(std::u16string* path = nullptr) const override;
  bool CheckStoreUtf8(std::string* path = nullptr) const override;

  // Added by the class.
  // Appends count evenly spaced samples at start, start + step, ... with no ordering check,
  // merging or interval statistics.
  void AddValori(uint64_t start, uint64_t step, uint64_t count, const T* values);
  // The four fixed-period methods; GetValoriOgni picks Hold or Linear by the step-values flag.
  bool GetValoriOgniHold(uint64_t period, uint64_t start, uint64_t end, Record* out, uint32_t index,
                         uint32_t clearCount);
  bool GetValoriOgniHold(uint64_t period, uint64_t start, uint64_t end, T* out, uint32_t index,
                         uint32_t clearCount);
  bool GetValoriOgniLinear(uint64_t period, uint64_t start, uint64_t end, Record* out, uint32_t index,
                           uint32_t clearCount);
  bool GetValoriOgniLinear(uint64_t period, uint64_t start, uint64_t end, T* out, uint32_t index,
                           uint32_t clearCount);
  // The body of the channel's own GetValori.
  uint64_t CopyRecords(Record* out, uint64_t capacity);
  void SetFrequency(float frequency);
  // The descriptor's auxiliary value and its validity flag (0 until set).
  void SetSpareWord(uint32_t word) { spareWord_ = word; }
  void SetSpareFlag(uint8_t flag) { spareFlag_ = flag; }

  int32_t GetChannelNumber() const { return number_; }
  // The time the next sample appended must come after: none before the first, or once the
  // store was reopened or closed.
  std::optional<uint64_t> LastTakenTime() const {
    if (!lastSample_) return std::nullopt;
    const uint64_t time = lastSample_->time;  // a packed field: copied out first
    return time;
  }
  // The interval histogram in microseconds, ascending.
  const std::map<uint64_t, uint64_t>& GetIntervals() const { return intervals_; }

 private:
  int32_t Store(uint64_t time, T value);
  bool ReopenForReading();
  void ForgetSampleReferences();
  // The window's records lie `by` bytes further on (its small start has grown).
  void MoveSampleReferences(std::ptrdiff_t by);
  static Record* Shifted(Record* record, std::ptrdiff_t by) {
    return reinterpret_cast<Record*>(reinterpret_cast<std::uintptr_t>(record) +
                                     static_cast<std::uintptr_t>(by));
  }
  void NoteValue(T value);
  template <typename Out>
  bool ReadEvery(uint64_t period, uint64_t start, uint64_t end, Out* out, uint32_t index, uint32_t clearCount,
                 bool hold);
  // The channel's own value type is served, the other one logged and refused.
  template <typename U, typename Out>
  bool EveryIfOwnType(uint64_t period, uint64_t start, uint64_t end, Out* out, uint32_t index,
                      uint32_t clearCount);
  template <typename U>
  uint64_t RecordsIfOwnType(TimeValuePair<U>* out, uint64_t capacity);

  std::unique_ptr<MemoryMappedArray> store_;
  std::string name_;
  std::string units_;
  int32_t decimals_ = 0;
  bool decimalsSet_ = false;
  float frequency_ = 0.0f;
  uint64_t period_ = 0;
  uint32_t spareWord_ = 0;
  uint8_t spareFlag_ = 0;
  Record* lastSample_ = nullptr;
  Record* previousSample_ = nullptr;
  uint64_t firstTime_;
  uint64_t lastTime_ = 0;
  uint64_t timeShift_ = 0;  // added to every stored time read out (ShiftTimes)
  T minValue_;
  T maxValue_;
  uint8_t speedFlag_ = 0;
  uint8_t lateralAccFlag_ = 0;
  uint8_t drkTypeFlag_ = 0;
  uint32_t functionCode_ = 0;
  uint32_t dataType_ = 255;
  uint32_t descriptorFlags_ = 0;
  uint8_t drkTypeFlag2_ = 0;
  uint8_t descriptorBit10_ = 0;
  int32_t number_;
  uint16_t reportIndex_ = 0;
  uint32_t reportType_ = 65000;
  uint16_t descriptorWord_ = 0;
  uint32_t descriptorValue_ = 0;
  bool stepValues_ = false;
  uint8_t descriptorBit1_ = 1;
  std::map<uint64_t, uint64_t> intervals_;
};

extern template class CParsedChannel<float>;
extern template class CParsedChannel<double>;
