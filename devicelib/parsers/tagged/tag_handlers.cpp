// What each tag of a tagged file does: FoundTag and the handlers of the tags it recognises.
#include <cstring>
#include <string_view>

#include "core/parser/progress_sink.h"
#include "foundation/datetime/date_time.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/text_utils.h"
#include "gps/gps_source_factory.h"
#include "parsers/tagged/tagged_parser.h"

namespace {

// Copies the bytes because a payload may start at an address that is not aligned for T. It does
// not check the length; callers do that first.
template <typename T>
T Read(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// A text payload: its bytes up to the first NUL, all of them when there is none.
std::string PayloadText(const uint8_t* payload, uint32_t length) {
  const char* text = reinterpret_cast<const char*>(payload);
  return std::string(text, strnlen(text, length));
}

std::string TagText(const SAtomTag& tag) {
  return PayloadText(tag.payload, tag.payloadLength);
}

// Accepts GPS, GPS1 to GPS8, BPS and BPS1. GPSR is not among them.
bool IsGpsTagName(std::string_view name) {
  if (name == "GPS" || name == "BPS" || name == "BPS1") return true;
  return name.size() == 4 && name.substr(0, 3) == "GPS" && name[3] >= '1' && name[3] <= '8';
}

constexpr uint32_t kGpsFixSize = sizeof(GpsFixRecord);
constexpr uint32_t kIdentSize = sizeof(IdentRecord);
constexpr uint32_t kOdometerSize = sizeof(OdometerRecord);

int Digits(const uint8_t* text) {
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

// Handles some tags at once and puts others aside for FinishContent, which needs them together
// after the walk. False is returned when progress is refused, stored samples cannot be flushed or
// a configuration fails; a malformed payload elsewhere does not stop the walk.
bool CParserVantor_2Gv4::FoundTag(const SAtomTag& tag) {
  ++tagCount_;
  if (!ReportProgress(OffsetOf(tag.start))) return false;

  const std::string& name = tag.name;
  const uint8_t* payload = tag.payload;
  const uint32_t length = tag.payloadLength;
  if (name == "CNF") {
    // The channels may change: every sample before the tag is stored first.
    if ((deferred_ && !deferred_->Flush()) || !HandleConfigurationTag(payload, length)) {
      sink_.FineLivello(progressTask_, false);
      return false;
    }
  } else if (name == "SRC") {
    // The copy still points at its payload in the file's bytes, which have to stay loaded until
    // FinishContent has read it.
    srcTags_.push_back(tag);
  } else if (name == "iSLV") {
    islvTags_.push_back(tag);
  } else if (name == "TMD" || name == "TMT") {
    // Date and time tags share one list, since ReadSessionDateTime needs both to form the start
    // time.
    dateTimeTags_.push_back(tag);
  } else if (name == "ENF") {
    enfTags_.push_back(tag);
  } else if (name == "EVT") {
    FoundTagEvent(payload, length);
  } else if (name == "LAP") {
    if (tag.version == 3) {
      HandleLapTagV3(payload, length);
    } else if (tag.version == 2) {
      HandleLapTagV2(payload, length);
    } else if (length == kLapRecordOldSize) {
      // This layout has no logger time. The 0 switches off the time window check and makes the lap
      // end at the running maximum.
      GestioneLap2G(OffsetOf(payload), 0, ReadLapRecordV2(payload));
    } else {
      malformedOffsets.push_back(OffsetOf(payload));
    }
  } else if (name == "PIT" || name == "GPSR") {
  } else if (IsGpsTagName(name)) {
    FoundTagGps(tag);
  } else if (name == "RCR") {
    SetRacerName(TagText(tag));
  } else if (name == "VEH") {
    SetVehicleName(TagText(tag));
  } else if (name == "CMP") {
    SetChampionshipName(TagText(tag));
  } else if (name == "NTE") {
    SetNoteText(TagText(tag));
  } else if (name == "VTY") {
    SetSessionTypeName(TagText(tag));
  } else if (name == "VET") {
    SetVetText(TagText(tag));
  } else if (name == "TRK ") {
    FoundTagTrack(payload, length);
  } else if (name == "RACM") {
    SetRaceModeText(TagText(tag));
  } else if (name == "PRFD") {
    SetPrfdText(TagText(tag));
  } else if (name == "TRTY") {
    SetTrackTypeText(TagText(tag));
  } else if (name == "ODO") {
    FoundTagOdometer(payload, length);
  } else if (name == "GNV") {
    FoundTagNamedValue(payload, length);
  } else if (name == "HWNF") {
    SetHardwareNameText(TagText(tag));
  } else if (name == "PDRL") {
    FoundTagPdrl(payload, length);
  } else if (name == "PDLT") {
    PdltTexts().push_back(TagText(tag));
  } else if (name == "PDLG") {
    PdlgTexts().push_back(TagText(tag));
  } else if (name == "SSP") {
    FoundTagSpeedSensor(payload, length);
  } else {
    // Names not known above are kept for the debug output that ParsaFile writes at the end.
    CollectDebugTag(tag);
  }
  return true;
}

void CParserVantor_2Gv4::FoundTagGps(const SAtomTag& tag) {
  // The source is fetched before version and size are checked, so a tag that is then turned away
  // may leave a source without fixes.
  IRkGpsTrace* source = GetOrCreateGpsSource(*this, tag.name, tag.version, fileStart_);
  if (!source || tag.version != 1 || tag.payloadLength != kGpsFixSize) return;
  GpsFixRecord fix;
  std::memcpy(fix.bytes, tag.payload, kGpsFixSize);
  if (tag.name[0] == 'B') {
    // The BPS forms hold the same record with all bits inverted, so 0xF0 stands for 0x0F. The copy
    // is turned back, not the file's bytes.
    for (uint8_t& byte : fix.bytes) byte = static_cast<uint8_t>(~byte);
  }
  // The source sees the running maximum from before this fix, and only a fix that it accepts may
  // raise it.
  if (!source->AddFix(runningMax_, fix)) return;
  runningMax_ = std::max(runningMax_, uint64_t{fix.LoggerTimeMs()} * 1000);
}

// The payload holds the time in milliseconds at 0, a type at 4, the text length at 8 and the text
// from 16.
void CParserVantor_2Gv4::FoundTagEvent(const uint8_t* payload, uint32_t length) {
  constexpr uint32_t kHeader = 16;
  if (length < kHeader) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::FoundTagEvent", u"Bad data");
    return;
  }
  // Types other than 1 are passed over without a log entry.
  if (Read<uint32_t>(payload, 4) != 1) return;
  const uint16_t textLength = Read<uint16_t>(payload, 8);
  // Text and header must fill the payload exactly: a text of 5 bytes needs a length of 21.
  if (uint64_t{length} != uint64_t{textLength} + kHeader) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::FoundTagEvent", u"Bad data");
    return;
  }
  AddEvent(uint64_t{Read<uint32_t>(payload, 0)} * 1000,
           std::string(reinterpret_cast<const char*>(payload + kHeader), textLength));
}

void CParserVantor_2Gv4::FoundTagOdometer(const uint8_t* payload, uint32_t length) {
  if (length < kOdometerSize) return;
  // A record counts only if the lowest bit of byte 32 is set. Bytes beyond the record size are
  // ignored.
  if ((payload[32] & 1) == 0) return;
  OdometerRecord record;
  std::memcpy(record.data(), payload, kOdometerSize);
  AddOdometerRecord(Utf8ToWStr(PayloadText(payload, 16)), record);
}

void CParserVantor_2Gv4::FoundTagNamedValue(const uint8_t* payload, uint32_t length) {
  if (length != 20) return;
  // The name fills at most the first 15 bytes and ends early at a NUL; the value is the float at
  // 16.
  SetSessionValue(PayloadText(payload, 15), Read<float>(payload, 16));
}

void CParserVantor_2Gv4::FoundTagSpeedSensor(const uint8_t* payload, uint32_t length) {
  if (length != 16) {
    DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::FoundTag", u"Bad speed sensor struct");
    return;
  }
  SetSessionIntValue(u"Drive Gear Teeth", Read<uint16_t>(payload, 0));
  SetSessionIntValue(u"Driven Gear Teeth", Read<uint16_t>(payload, 2));
  SetSessionIntValue(u"Wheel Circumference", Read<uint16_t>(payload, 12));
}

void CParserVantor_2Gv4::FoundTagPdrl(const uint8_t* payload, uint32_t length) {
  std::vector<std::string> pieces;
  StrSplit(PayloadText(payload, length), ",", pieces);
  PdrlRecord record;
  // Everything from the fourth piece on is joined in the last field without its commas, so
  // "a,b,c,d,e" gives a, b, c and "de".
  for (size_t i = 0; i < pieces.size(); ++i) record[std::min<size_t>(i, 3)] += pieces[i];
  PdrlRecords().push_back(std::move(record));
}

void CParserVantor_2Gv4::FoundTagTrack(const uint8_t* payload, uint32_t length) {
  // The length alone tells the two forms apart: a payload too short for the full record is taken
  // as the track's name.
  if (length >= kTrackRecordSize) {
    SetTrackRecord(payload);
  } else {
    SetTrackName(PayloadText(payload, length));
  }
}

// With fewer than two tags the computer's local time is used. Otherwise each well-formed tag fills
// in its part, and a later one of the same kind replaces an earlier one.
void CParserVantor_2Gv4::ReadSessionDateTime(const std::vector<SAtomTag>& tags) {
  std::tm dateTime{};
  if (tags.size() < 2) {
    GetLocalDateTime(dateTime);
  } else {
    for (const SAtomTag& tag : tags) {
      const uint8_t* text = tag.payload;
      if (tag.name == "TMD") {
        // The form is MM/DD/YYYY, and the length is tested before the separators are read.
        // "03/15/2021" gives month 2, day 15 and year 121, as std::tm counts months from 0 and
        // years from 1900.
        if (tag.payloadLength < 10 || text[2] != '/' || text[5] != '/') continue;
        dateTime.tm_mon = Digits(text) - 1;
        dateTime.tm_mday = Digits(text + 3);
        dateTime.tm_year = Digits(text + 6) * 100 + Digits(text + 8) - 1900;
      } else {
        const auto separator = [](uint8_t c) { return c == ':' || c == '.'; };
        if (tag.payloadLength < 8 || !separator(text[2]) || !separator(text[5])) continue;
        dateTime.tm_hour = Digits(text);
        dateTime.tm_min = Digits(text + 3);
        dateTime.tm_sec = Digits(text + 6);
      }
    }
    dateTime.tm_isdst = 0;
    // Weekday and day of the year follow from the date, so they are worked out after the tags have
    // been read.
    SetWeekdayAndYearDay(dateTime);
    ValidateDateTime(dateTime);
  }
  SetStartDateTime(dateTime);
}

void CParserVantor_2Gv4::EstraiIdents(const std::vector<SAtomTag>& tags, IdentMap& idents) {
  for (const SAtomTag& tag : tags) {
    // The payload must hold whole records. An empty one passes and gives an empty list.
    if (tag.payloadLength % kIdentSize != 0) {
      DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::EstraiIdents", u"Bad data");
      continue;
    }
    std::vector<IdentRecord> records(tag.payloadLength / kIdentSize);
    for (size_t i = 0; i < records.size(); ++i) {
      std::memcpy(records[i].data(), tag.payload + i * kIdentSize, kIdentSize);
    }
    // The key is the number at byte 12 of the first record, the one DeviceDescription shows as the
    // serial. A list without records goes under 0xFFFFFFFF.
    const uint32_t key = records.empty() ? 0xFFFFFFFFu : Read<uint32_t>(records.front().data(), 12);
    // emplace keeps the entry that is already there, so the first tag with a key wins.
    idents.emplace(key, std::move(records));
  }
}
