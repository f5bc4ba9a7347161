#include "parsers/drk/parser/drk_parser.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/channels/parsed_channel.h"
#include "foundation/datetime/date_time.h"
#include "foundation/fs/exe_path_name.h"
#include "foundation/fs/file_system.h"
#include "foundation/text/encoding.h"
#include "parsers/drk/loader/backup_copy.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/measure_object.h"
#include "parsers/drk/loader/session_type_names.h"
#include "parsers/drk/parser/companion_parsers.h"
#include "parsers/drk/parser/drag_devices.h"
#include "parsers/drk/parser/idn_record.h"
#include "parsers/drk/sensors/function_codes.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"

namespace {

constexpr char16_t kGenericFailure[] = u"Generic exception caught while opening drk file";
constexpr int8_t kGpsMeasureMark = -3;

// A measure name as the C interface hands it out: UTF-8 when the file wrote UTF-8, else read
// as the Windows code page such files carry.
std::string MeasureName(const uint8_t* field) {
  const size_t length = static_cast<size_t>(std::find(field, field + drk::measure::kNameSize, 0) - field);
  const std::string bytes(reinterpret_cast<const char*>(field), length);
  if (WStrToUtf8(Utf8ToWStr(bytes)) == bytes) return bytes;
  return WStrToUtf8(StrCp1252ToWStr(bytes));
}

// The companion stem: the path without its last three characters, whatever the extension.
std::u16string CompanionStem(const std::u16string& path) {
  return path.size() >= 3 ? path.substr(0, path.size() - 3) : std::u16string();
}

// The companion as a Windows file system finds it; empty when there is none.
std::u16string FindCompanion(const std::u16string& stem, const char16_t* extension) {
  if (stem.empty()) return {};
  const std::u16string found = FindFileIgnoringCase(stem + extension);
  return !found.empty() && IFileSystem::IsFile(found) ? found : std::u16string();
}

}  // namespace

int32_t MostFrequentStep(const std::map<int32_t, uint32_t>& steps) {
  int32_t chosen = 0;
  uint32_t best = 0;
  for (const auto& [step, count] : steps) {
    if (count > best) {
      chosen = step;
      best = count;
    }
  }
  return chosen;
}

std::tm DrkStartDateTime(const char* text) {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &day, &month, &year, &hour, &minute, &second);
  // A year of two digits below 90 is of this century; a four-digit one ends at the clamp.
  const int64_t fullYear = std::clamp<int64_t>(int64_t{year} + (year < 90 ? 2000 : 1900), 1900, 2100);
  std::tm record{};
  record.tm_year = static_cast<int>(fullYear - 1900);
  record.tm_mon = std::clamp(month, 1, 12) - 1;
  record.tm_mday = std::clamp(day, 1, 31);
  record.tm_hour = std::clamp(hour, 0, 23);
  record.tm_min = std::clamp(minute, 0, 59);
  record.tm_sec = std::clamp(second, 0, 59);
  record.tm_isdst = 0;
  // The weekday and day of the year come from the calendar alone, so the time zone of the
  // machine never changes them.
  SetWeekdayAndYearDay(record);
  ValidateDateTime(record);
  return record;
}

void CParserDRK::ParsaFile(ParseResult& result) {
  try {
    result = Parse();
  } catch (...) {
    result = {false, kGenericFailure};
  }
}

ParseResult CParserDRK::Parse() {
  const std::u16string stem = CompanionStem(GetFilePath());
  bool rrkLoaded = false;
  std::u16string gpkPath;
  if (const std::u16string rrkPath = FindCompanion(stem, u"rrk"); !rrkPath.empty()) {
    const std::u16string folder = GetWorkFolder() + u"rrk/";
    IFileSystem::CreateFolderTree(folder, true);
    CParserRRK rrk(folder, rrkPath);
    // An unreadable companion, or one with too few or no valid fixes, leaves the file's own GPS
    // measures in place; a ".gpk" is never a ".rrk"'s fallback.
    rrkLoaded = rrk.ReadInto(*this).ok;
  } else {
    gpkPath = FindCompanion(stem, u"gpk");
  }

  CDBSensori database;
  CSensori sensors(&database);
  CTipoVeicolo vehicle(0, 0);
  CDRKGestMathChan mathChannels;
  auto drk = std::make_unique<CDRK>(CExePathName::Instance().GetExeFolderW(), GetWorkFolder(), &vehicle,
                                    &sensors, &mathChannels, -1);
  int code = 0;
  const bool read = drk->ReadDrackFile(GetFilePath(), 1, 1, 0, code, &vehicle, -1);
  if (!read) {
    return {false, drk->MessageText(code).text};
  }

  const int32_t measureCount = drk->MeasureCount();
  const auto& measures = drk->MeasureList();
  for (int32_t i = 0; i < measureCount; ++i) {
    if (static_cast<size_t>(i) >= measures.size() || !measures[static_cast<size_t>(i)]) continue;
    const CDRKMisura& measure = *measures[static_cast<size_t>(i)];
    const uint8_t* descriptor = drk->Measure(i);
    const int8_t mark = static_cast<int8_t>(descriptor[drk::measure::kGpsMark]);
    const uint32_t count = drk->SampleCount(i);
    const float* samples = drk->Samples(i);
    const int16_t periodMs = drk->Info(i).periodMs;
    if ((rrkLoaded && mark == kGpsMeasureMark) || count == 0 || !samples || periodMs <= 0) continue;
    const std::string name = MeasureName(descriptor + drk::measure::kName);
    auto channel = std::make_unique<CParsedChannel<float>>(name, i, GetWorkFolder());
    CParsedChannel<float>* added = channel.get();
    const uint64_t step = static_cast<uint64_t>(periodMs) * 1000;
    added->SetSamplePeriod(step);
    // As UTF-8: the wide setter keeps only the low byte of each unit, which breaks "°C".
    added->SetUnits(WStrToUtf8(measure.UnitText()));
    uint32_t fid = 0;
    GetFID(drk::Load<int16_t>(descriptor, drk::measure::kSensorCode), name, measure.UnitText(), fid);
    added->SetFunctionCode(fid);
    AddChannelUnique(std::move(channel));
    added->AddValori(0, step, count, samples);
    added->CloseStore();
  }

  if (!gpkPath.empty()) {
    const std::u16string folder = GetWorkFolder() + u"gpk/";
    IFileSystem::CreateFolderTree(folder, true);
    auto gpk = std::make_unique<CParserGPK>(folder, gpkPath);
    ParseResult gpkResult;
    gpk->ParsaFile(gpkResult);
    if (gpkResult.ok) {
      auto channel =
          std::make_unique<CParsedChannel<float>>("GPS Speed - GPK", measureCount, GetWorkFolder());
      CParsedChannel<float>* added = channel.get();
      added->SetUnits("km/h");
      AddChannelUnique(std::move(channel));
      std::map<int32_t, uint32_t> steps;
      int32_t previous = 0;
      for (const GpkTrackPoint& point : gpk->Points()) {
        // The reader leaves out points with a negative time: they would wrap in 64 bits.
        if (point.timeMs < 0) continue;
        added->StoreValore(static_cast<uint64_t>(point.timeMs) * 1000, static_cast<float>(point.speed));
        ++steps[point.timeMs - previous];
        previous = point.timeMs;
      }
      // Times that run backwards give no period rather than one that wraps.
      const int32_t period = MostFrequentStep(steps);
      if (!gpk->Points().empty() && period > 0) added->SetSamplePeriod(static_cast<uint64_t>(period) * 1000);
      added->CloseStore();
    }
  }

  int32_t lapNumber = 1;
  for (int32_t j = 0; j < drk->LapCount(); ++j) {
    SRkLap* lap = GetOrCreateLap(1, lapNumber);
    if (!lap) continue;
    const uint8_t* record = drk->Lap(j);
    const uint32_t startMs = drk::Load<uint32_t>(record, drk::lap::kStart);
    const uint32_t durationMs = drk::Load<uint32_t>(record, drk::lap::kDuration);
    const uint32_t lapTimeMs = drk::Load<uint32_t>(record, drk::lap::kTrueLapTime);
    lap->startTime = uint64_t{startMs} * 1000;
    lap->endTime = uint64_t{static_cast<uint32_t>(startMs + durationMs)} * 1000;
    lap->lapTime = uint64_t{lapTimeMs != 0 ? lapTimeMs : durationMs} * 1000;
    lap->tagTime = lap->endTime;
    lap->sessionNumber = static_cast<uint8_t>(drk::Load<int16_t>(record, drk::lap::kRun) & 0xFF);
    lap->splitNumber = 0;
    lap->lapNumber = static_cast<uint16_t>(lapNumber);
    lap->mark = 7;
    lap->kind = 2;
    ++lapNumber;
  }

  SetRacerName(drk->RacerText());
  SetVehicleName(drk->VehicleText());
  SetChampionshipName(drk->ChampionshipText());
  SetTrackName(drk->TrackText());
  SetSessionTypeName(SessionTypeName(drk->SessionTypeCode()));

  char dateText[drk::kHeaderSize - drk::header::kDateTime + 1] = {};
  std::copy(drk->Header() + drk::header::kDateTime, drk->Header() + drk::kHeaderSize, dateText);
  SetStartDateTime(DrkStartDateTime(dateText));

  // The drag fix-ups run before the identification record is filed, so they find no device
  // code of their own for a ".drk" file.
  const uint32_t dragCode = drk::Load<uint32_t>(drk->SessionBlock(), drk::session::kDragDeviceCode);
  if (IsDragDeviceCode(dragCode)) {
    FixDragChannels();
    if (drk->RunCount() > 0) SetDragRunInfo(reinterpret_cast<const SDrkRunRecord*>(drk->Run(0)));
  }

  const uint32_t deviceKey = drk::Load<uint32_t>(drk->DeviceBlock(), 16);
  const SIdnRecord idn = MakeDrkIdnRecord(drk->DeviceCode(), deviceKey, drk->HardwareText());
  MutableSourceIdents().try_emplace(deviceKey, std::vector<IdentRecord>{idn.ToIdentRecord()});
  return {true, u""};
}
