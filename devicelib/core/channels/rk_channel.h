#pragma once
// The channel interface through which parsers, the parser base, the super-parser and the C
// interface reach a parsed channel. Times are unsigned microseconds on the file's time axis.
//
// Value-type-dependent reads exist for both value types; a channel answers only its own type
// and refuses the other one (false or 0).
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "core/series/time_value_pair.h"

// Results of IRkChannel::StoreValore.
enum StoreResult : int32_t {
  kStoreStored = 0,    // appended
  kStoreMerged = 1,    // repeated value: the last record took the new time
  kStoreNotAfter = 2,  // time not after the last stored time: nothing stored
  kStoreNoRecord = 3,  // the store gave no record
};

class IRkChannel {
 public:
  virtual ~IRkChannel() = default;

  // Adds floor((end - start) / period) to count when the channel holds samples.
  virtual bool AddPeriodCount(uint64_t period, uint64_t start, uint64_t end, uint32_t& count) = 0;

  // Fixed-period reads: floor((end - start) / period) entries at out[index...], after clearing
  // out[index .. index + clearCount - 1]. The caller guarantees room for
  // index + max(entries, clearCount).
  virtual bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, TimeValuePair<double>* out,
                             uint32_t index, uint32_t clearCount) = 0;
  virtual bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, TimeValuePair<float>* out,
                             uint32_t index, uint32_t clearCount) = 0;
  virtual bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, double* out, uint32_t index,
                             uint32_t clearCount) = 0;
  virtual bool GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, float* out, uint32_t index,
                             uint32_t clearCount) = 0;

  // Every store record as stored; 0 and nothing copied when capacity is below the count.
  virtual uint64_t GetValori(TimeValuePair<double>* out, uint64_t capacity) = 0;
  virtual uint64_t GetValori(TimeValuePair<float>* out, uint64_t capacity) = 0;

  // Every sample as (seconds, value); 0 and nothing copied when capacity (negative included)
  // is below the count.
  virtual uint64_t CopySamples(double* times, double* values, int32_t capacity) = 0;
  // Samples with start <= time < end; copies at most capacity, answers how many are in range.
  virtual uint32_t CopySamplesInRange(uint64_t start, uint64_t end, double* times, double* values,
                                      uint32_t capacity) = 0;

  virtual void SetName(std::string name) = 0;
  virtual const std::string& GetName() const = 0;
  virtual void SetUnitsWide(const std::u16string& units) = 0;
  virtual void SetUnits(const std::string& units) = 0;
  virtual const std::string& GetUnits() const = 0;
  virtual void SetDecimals(int32_t decimals) = 0;
  virtual int32_t GetDecimals() const = 0;
  virtual bool HasDecimals() const = 0;
  virtual float GetFrequency() const = 0;
  virtual uint64_t GetSamplePeriod() const = 0;
  // The first count after CloseStore reopens the store for reading.
  virtual uint64_t GetSampleCount() = 0;
  virtual uint64_t CountSamplesInRange(uint64_t start, uint64_t end) = 0;
  // 0 and 1 unless the store is open and holds records: ask GetSampleCount first.
  virtual uint64_t GetFirstTime() const = 0;
  virtual uint64_t GetLastTime() const = 0;
  // -1 and 1 while no value was stored.
  virtual float GetMinValueFloat() const = 0;
  virtual double GetMinValue() const = 0;
  virtual float GetMaxValueFloat() const = 0;
  virtual double GetMaxValue() const = 0;

  // Descriptive attributes, handed back as they were set.
  virtual void SetSpeedFlag(uint8_t flag) = 0;
  virtual uint8_t GetSpeedFlag() const = 0;
  virtual void SetLateralAccFlag(uint8_t flag) = 0;
  virtual uint8_t GetLateralAccFlag() const = 0;
  virtual void SetDrkTypeFlag(uint8_t flag) = 0;
  virtual uint8_t GetDrkTypeFlag() const = 0;
  virtual void SetFunctionCode(uint32_t code) = 0;
  virtual uint32_t GetFunctionCode() const = 0;
  virtual void SetDataType(uint32_t type) = 0;
  virtual uint32_t GetDataType() const = 0;
  virtual void SetDescriptorFlags(uint32_t flags) = 0;
  virtual uint32_t GetDescriptorFlags() const = 0;
  virtual void SetDrkTypeFlag2(uint8_t flag) = 0;
  virtual uint8_t GetDrkTypeFlag2() const = 0;
  virtual void SetDescriptorBit10(uint8_t flag) = 0;
  virtual uint8_t GetDescriptorBit10() const = 0;
  virtual void SetReportIndex(uint16_t index) = 0;
  virtual uint16_t GetReportIndex() const = 0;
  virtual void SetReportType(uint32_t type) = 0;
  virtual uint32_t GetReportType() const = 0;
  virtual void SetDescriptorWord(uint16_t word) = 0;
  virtual uint16_t GetDescriptorWord() const = 0;
  virtual void SetDescriptorValue(uint32_t value) = 0;
  virtual uint32_t GetDescriptorValue() const = 0;
  virtual void SetSamplePeriod(uint64_t period) = 0;
  // Fixed-period reads hold the previous value instead of interpolating.
  virtual void SetStepValues(bool step) = 0;
  virtual bool GetStepValues() const = 0;
  virtual uint8_t GetDescriptorBit1() const = 0;
  virtual void SetDescriptorBit1(uint8_t flag) = 0;
  virtual uint32_t GetSpareWord() const = 0;
  virtual uint8_t GetSpareFlag() const = 0;

  virtual int32_t StoreValore(uint64_t time, double value) = 0;
  virtual int32_t StoreValore(uint64_t time, float value) = 0;
  // Cuts the store file to its data and closes it; later reads reopen it.
  virtual void CloseStore() = 0;
  // Adds (to - from), wrapping, to every stored time.
  virtual void ShiftTimes(uint64_t from, uint64_t to) = 0;

  // Sampling statistics, filled while "stat-misure=1" is on.
  virtual void GetIntervalHistogram(std::map<std::string, int32_t>& out) const = 0;
  virtual void WriteStatistics(std::ostream& out) const = 0;

  // Whether the store has a mapped window; the out text receives the work file's path.
  virtual bool CheckStore(std::u16string* path = nullptr) const = 0;
  virtual bool CheckStoreUtf8(std::string* path = nullptr) const = 0;
};
