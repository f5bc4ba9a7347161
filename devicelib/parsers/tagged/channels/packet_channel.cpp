/*
 * Carries packet samples to where they belong. A plain channel converts each sample and stores it
 * in its parsed channel, lap kinds decode a record and pass it to the parser, GPS hands a fix to
 * its trace, and dropped kinds only log. The record kinds work one sample at a time, so their
 * several-sample calls log an error and still return 0.
 */
#include "parsers/tagged/channels/packet_channel.h"

#include <cstring>

#include "core/numeric/raw_sample.h"
#include "core/parser/gps_trace.h"
#include "foundation/log/log.h"
#include "parsers/tagged/converters/data_types.h"
#include "parsers/tagged/converters/lat_lon.h"
#include "parsers/tagged/lap_records.h"
#include "parsers/tagged/tagged_parser.h"

namespace {

void LogStray(const char* where) {
  DEVICELIB_LOG(kLogModuleParsers, kLogError, where, u"Not supposed to be here!");
}

}  // namespace

CCanaleXRK::~CCanaleXRK() = default;

int CCanaleXRK::ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample) {
  IRkChannel* parsed = parsed_.get();
  if (!parsed) return 0;
  // Coordinates bypass the converter and are stored as doubles. A refused value returns 1, which
  // differs from both store codes, and nothing is stored.
  if (IsLatLonCode(parsed->GetFunctionCode())) {
    double degrees = 0.0;
    if (!LatLonFromRaw(descriptor.fmt, sample, degrees)) return 1;
    return parsed->StoreValore(timeUs, degrees);
  }
  return parsed->StoreValore(timeUs, Converter().ToFloat(sample));
}

// Sample i gets timeUs + i * period_us: with 1000, a period of 500 and count 3, the times are
// 1000, 1500 and 2000. There is no coordinate check here, unlike in the single-sample call.
int CCanaleXRK::ConvertiAndAddValori(uint64_t timeUs, uint32_t count, const uint8_t* samples) {
  IRkChannel* parsed = parsed_.get();
  if (!parsed || count == 0) return 0;
  bool late = false;
  IConverter& converter = Converter();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* sample = samples + uint64_t{i} * descriptor.sample_size;
    const int result =
        parsed->StoreValore(timeUs + uint64_t{i} * descriptor.period_us, converter.ToFloat(sample));
    // Running out of memory ends the packet at once, with earlier samples already stored; a late
    // time is only remembered, so the samples after it still get their chance.
    if (result == kStoreOutOfMemory) return kStoreOutOfMemory;
    if (result == kStoreTimeNotAfter) late = true;
  }
  return late ? kStoreTimeNotAfter : 0;
}

void CCanaleXRK::LogValore(const uint8_t* sample, std::string& out) {
  // A sample that holds its value may still be too short for its text.
  if (descriptor.sample_size < SampleBytesRead(descriptor.fmt)) return;
  Converter().Format(sample, out);
}

void CCanaleXRK::LogValori(uint32_t count, const uint8_t* samples, std::string& out) {
  IConverter& converter = Converter();
  for (uint32_t i = 0; i < count; ++i) {
    // Appends to out, so text already there stays; each value follows a blank and has six
    // decimals.
    out += ' ';
    out += std::to_string(converter.ToFloat(samples + uint64_t{i} * descriptor.sample_size));
  }
}

// The packet's time is ignored: position, logger time and record all come from the sample pointer.
int CCanaleXRK_Lap_v3::ConvertiAndAddValore(uint64_t, const uint8_t* sample) {
  owner_.GestioneLap2G(owner_.PositionOf(sample), ReadLapLoggerTime(sample, 16), ReadLapRecordV3(sample));
  return 0;
}
int CCanaleXRK_Lap_v3::ConvertiAndAddValori(uint64_t, uint32_t, const uint8_t*) {
  LogStray("CCanaleXRK_Lap_v3::ConvertiAndAddValori");
  return 0;
}
void CCanaleXRK_Lap_v3::LogValore(const uint8_t*, std::string& out) {
  out = "Lap v3";
}

int CCanaleXRK_Lap_v2::ConvertiAndAddValore(uint64_t, const uint8_t* sample) {
  owner_.GestioneLap2G(owner_.PositionOf(sample), ReadLapLoggerTime(sample, 28), ReadLapRecordV2(sample));
  return 0;
}
int CCanaleXRK_Lap_v2::ConvertiAndAddValori(uint64_t, uint32_t, const uint8_t*) {
  LogStray("CCanaleXRK_Lap_v2::ConvertiAndAddValori");
  return 0;
}
void CCanaleXRK_Lap_v2::LogValore(const uint8_t*, std::string& out) {
  out = "Lap v2";
}

int CCanaleXRK_GPS::ConvertiAndAddValore(uint64_t timeUs, const uint8_t* sample) {
  // Without a trace the fix is dropped and still answers 0.
  if (!owner_) return 0;
  GpsFixRecord fix;
  // The sample must hold at least sizeof fix.bytes bytes; copying them also avoids any alignment
  // demand on the pointer.
  std::memcpy(fix.bytes, sample, sizeof fix.bytes);
  owner_->AddFix(timeUs, fix);
  return 0;
}
int CCanaleXRK_GPS::ConvertiAndAddValori(uint64_t, uint32_t, const uint8_t*) {
  LogStray("CCanaleXRK_GPS::ConvertiAndAddValori");
  return 0;
}
void CCanaleXRK_GPS::LogValore(const uint8_t* sample, std::string& out) {
  out = std::to_string(ReadU32(sample + 4));
}

int CCanaleXRK_Dropped::ConvertiAndAddValore(uint64_t, const uint8_t*) {
  // Expected kinds leave a debug line; a kind that answers false here is logged as an error.
  if (Known()) {
    DEVICELIB_LOG(kLogModuleParsers, kLogDebug, "CCanaleXRK::ConvertiAndAddValore", u"%hs", Text());
  } else {
    LogStray("CCanaleXRK_IgnoredPacket::ConvertiAndAddValore");
  }
  return 0;
}
int CCanaleXRK_Dropped::ConvertiAndAddValori(uint64_t, uint32_t, const uint8_t*) {
  LogStray("CCanaleXRK::ConvertiAndAddValori");
  return 0;
}
void CCanaleXRK_Dropped::LogValore(const uint8_t*, std::string& out) {
  out = Text();
}
