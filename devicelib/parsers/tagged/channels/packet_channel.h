#pragma once
// The parser-side object of one channel of a tagged file: its descriptor, its value converter
// and, for sampled channels, the parsed channel that stores the samples. Channels whose samples
// are records (laps, GPS fixes) route them; timing and odometer records are dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "core/channels/channel_descriptor.h"
#include "core/channels/rk_channel.h"
#include "parsers/tagged/converters/converter.h"

class CParserVantor_2Gv4;
class IRkGpsTrace;

// Per-channel counts, diagnostics only.
struct SStatMisura {
  uint64_t samples = 0;
  uint64_t rejected = 0;
};

#pragma pack(push, 1)
struct SChannelFt1 {
  int16_t index = 0;
  float a = 0.0f;
  float b = 1.0f;
};
struct SChannelCde {
  int16_t index = -1;
  uint32_t value = 0;
};
#pragma pack(pop)
static_assert(sizeof(SChannelFt1) == 10 && sizeof(SChannelCde) == 6, "stored as the file holds them");

// Store results the packet handlers act on.
inline constexpr int kStoreTimeNotAfter = 2;
inline constexpr int kStoreOutOfMemory = 3;

// Serves as its own converter (every value 0) until a real one is built.
class CCanaleXRK : public IConverter, public SStatMisura {
 public:
  CCanaleXRK() = default;
  ~CCanaleXRK() override;
  CCanaleXRK(const CCanaleXRK&) = delete;
  CCanaleXRK& operator=(const CCanaleXRK&) = delete;

  bool ConvertToFloat(const uint8_t*, float& out) override {
    out = 0.0f;
    return true;
  }
  bool ConvertToDouble(const uint8_t*, double& out) override {
    out = 0.0;
    return true;
  }
  bool FormatWide(const uint8_t*, std::u16string&) override { return true; }
  bool Format(const uint8_t*, std::string&) override { return true; }
  bool IsValid() override { return true; }
  float ToValue(const uint8_t*) override { return 0.0f; }
  float ToFloat(const uint8_t*) override { return 0.0f; }
  double ToDouble(const uint8_t*) override { return 0.0; }
  int32_t SetDecimals(int32_t) override { return 0; }

  virtual int ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample);
  virtual int ConvertiAndAddValori(uint64_t timeUs, uint32_t count, const uint8_t* samples);
  virtual void LogValore(const uint8_t* sample, std::string& out);
  virtual void LogValori(uint32_t count, const uint8_t* samples, std::string& out);

  SChannelDescriptor descriptor{};
  SChannelFt1 ft1;
  SChannelCde cde;

  IRkChannel* Parsed() const { return parsed_.get(); }
  void SetParsed(std::unique_ptr<IRkChannel> parsed) { parsed_ = std::move(parsed); }
  // The parser base takes the parsed channel over at the end of the parse.
  std::unique_ptr<IRkChannel> ReleaseParsed() { return std::move(parsed_); }

  // Whether the samples go to the parsed channel (and nowhere else).
  virtual bool StoresItsSamples() const { return true; }
  // What the walk's deferred stores know of the channel (deferred_stores.h).
  struct DeferredView {
    uint32_t generation = 0;  // of the stores, when the rest was read from the channel
    bool waits = false;
    bool hasLast = false;
    uint64_t last = 0;   // the last time the store is to take
    uint32_t batch = 0;  // the batch whose queue `queue` is
    uint32_t queue = 0;
  };
  DeferredView deferred;

  bool HasOwnConverter() const { return converter_ != nullptr; }
  IConverter& Converter() { return converter_ ? *converter_ : *this; }
  // bytes: how much of a sample the converter reads.
  void SetConverter(std::unique_ptr<IConverter> converter, uint32_t bytes) {
    converter_ = std::move(converter);
    converterReads_ = converter_ ? bytes : 0;
  }
  uint32_t ConverterReads() const { return converterReads_; }

 private:
  std::unique_ptr<IRkChannel> parsed_;
  std::unique_ptr<IConverter> converter_;
  uint32_t converterReads_ = 0;
};

class CCanaleXRK_Lap_v3 final : public CCanaleXRK {
 public:
  explicit CCanaleXRK_Lap_v3(CParserVantor_2Gv4& owner) : owner_(owner) {}
  int ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample) override;
  int ConvertiAndAddValori(uint64_t timeUs, uint32_t count, const uint8_t* samples) override;
  void LogValore(const uint8_t* sample, std::string& out) override;
  void LogValori(uint32_t, const uint8_t*, std::string&) override {}
  bool StoresItsSamples() const override { return false; }

 private:
  CParserVantor_2Gv4& owner_;
};

class CCanaleXRK_Lap_v2 final : public CCanaleXRK {
 public:
  explicit CCanaleXRK_Lap_v2(CParserVantor_2Gv4& owner) : owner_(owner) {}
  int ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample) override;
  int ConvertiAndAddValori(uint64_t timeUs, uint32_t count, const uint8_t* samples) override;
  void LogValore(const uint8_t* sample, std::string& out) override;
  void LogValori(uint32_t, const uint8_t*, std::string&) override {}
  bool StoresItsSamples() const override { return false; }

 private:
  CParserVantor_2Gv4& owner_;
};

class CCanaleXRK_GPS final : public CCanaleXRK {
 public:
  explicit CCanaleXRK_GPS(IRkGpsTrace* owner) : owner_(owner) {}
  int ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample) override;
  int ConvertiAndAddValori(uint64_t timeUs, uint32_t count, const uint8_t* samples) override;
  void LogValore(const uint8_t* sample, std::string& out) override;
  void LogValori(uint32_t, const uint8_t*, std::string&) override {}
  bool StoresItsSamples() const override { return false; }

 private:
  IRkGpsTrace* owner_;
};

// A packet channel whose samples are dropped; the text names the kind in the log.
class CCanaleXRK_Dropped : public CCanaleXRK {
 public:
  int ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample) override;
  int ConvertiAndAddValori(uint64_t timeUs, uint32_t count, const uint8_t* samples) override;
  void LogValore(const uint8_t* sample, std::string& out) override;
  void LogValori(uint32_t, const uint8_t*, std::string&) override {}
  bool StoresItsSamples() const override { return false; }
  virtual const char* Text() const = 0;
  virtual bool Known() const { return true; }
};

class CCanaleXRK_BestTime final : public CCanaleXRK_Dropped {
  const char* Text() const override { return "Known ignored packet Best Time!"; }
};
class CCanaleXRK_PitLaneTime final : public CCanaleXRK_Dropped {
  const char* Text() const override { return "Known ignored packet Pit Lane Time!"; }
};
class CCanaleXRK_ResettableOdometer final : public CCanaleXRK_Dropped {
  const char* Text() const override { return "Known ignored packet Resettable Odometer!"; }
};
class CCanaleXRK_RollingTime final : public CCanaleXRK_Dropped {
  const char* Text() const override { return "Known ignored packet Rolling Time!"; }
};
class CCanaleXRK_TotalOdometer final : public CCanaleXRK_Dropped {
  const char* Text() const override { return "Known ignored packet Total Odometer!"; }
};
class CCanaleXRK_IgnoredPacket final : public CCanaleXRK_Dropped {
  const char* Text() const override { return "Not supposed to be here!"; }
  bool Known() const override { return false; }
};
