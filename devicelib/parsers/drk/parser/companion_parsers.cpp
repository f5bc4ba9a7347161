#include "parsers/drk/parser/companion_parsers.h"

#include "gps/gps_records.h"
#include "gps/gps_source_factory.h"
#include "parsers/drk/companions/rrk_file.h"

void RepairGpsTimeSteps(std::vector<GpsFixRecord>& fixes) {
  // The steps compare the times as read, before any of them is repaired; a new jump replaces
  // the correction rather than adding to it.
  uint32_t correction = 0;
  uint32_t previousTow = fixes.empty() ? 0 : fixes[0].ITowMs();
  for (size_t i = 1; i < fixes.size(); ++i) {
    const uint32_t tow = fixes[i].ITowMs();
    const uint32_t iStep = tow - previousTow;
    const uint32_t lStep = fixes[i].LoggerTimeMs() - fixes[i - 1].LoggerTimeMs();
    if (iStep > lStep + 500u) correction = lStep - iStep;
    fixes[i].SetITowMs(tow + correction);
    previousTow = tow;
  }
}

void CParserRRK::ParsaFile(ParseResult& result) {
  result = ReadInto(*this);
}

ParseResult CParserRRK::ReadInto(CParser& target) {
  std::vector<GpsFixRecord> fixes;
  if (!ReadRrkFile(GetFilePath(), fixes)) return {false, u"Can't read file RRK"};
  if (fixes.size() < 3) return {false, u"No points in file RRK"};
  std::vector<GpsFixRecord> kept;
  kept.reserve(fixes.size());
  for (const GpsFixRecord& fix : fixes) {
    if (!IsInvalidFix(fix)) kept.push_back(fix);
  }
  // A logger that never had a fix writes such a file: the ".drk" beside it still opens.
  if (kept.empty()) return {false, u"No valid points in file RRK"};
  RepairGpsTimeSteps(kept);
  if (IRkGpsTrace* source = GetOrCreateGpsSource(target, "GPS", 1, nullptr)) {
    for (const GpsFixRecord& fix : kept) source->AddFix(uint64_t{fix.LoggerTimeMs()} * 1000, fix);
  }
  return {true, u""};
}

void CParserGPK::ParsaFile(ParseResult& result) {
  double latitude = 0;
  double longitude = 0;
  std::string error;
  points_.clear();
  if (!ReadGpkFile(GetFilePath(), latitude, longitude, points_, error)) {
    result = {false, u"Can't read GPK"};
  } else if (points_.size() < 3) {
    result = {false, u"No points in GPK"};
  } else {
    result = {true, u""};
  }
}
