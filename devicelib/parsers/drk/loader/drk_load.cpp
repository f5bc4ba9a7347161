// The load of a ".drk" file: header and fixed blocks with their checks, then, with the body
// flag, the version reader and the steps that follow it.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "foundation/fs/path_text.h"
#include "foundation/text/encoding.h"
#include "parsers/drk/loader/backup_copy.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/drk_input.h"
#include "parsers/drk/loader/measure_object.h"
#include "units/units_manager.h"

namespace {

// Going through unsigned char keeps a byte above 127 from being sign-extended into a wrong 16-bit
// unit.
std::u16string Ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

}  // namespace

// Clears what an earlier load left, so one object can read several files in turn.
void CDRK::ResetPerFile() {
  FreeBuffers();
  distance_.clear();
  header_.fill(0);
  session_.fill(0);
  device_.fill(0);
  text_.fill(0);
  championship_.fill(0);
  modified_ = 0;
  blocksRead_ = false;
  // MathSampleCount reads this before the new file's laps are summed; a value left from the last
  // file would excuse overlong measures.
  lapsSpanMs_ = 0;
  fileBytes_ = 0;
  tailSize_ = 0;
  fileName_.clear();
  folder_.clear();
  measureList_.clear();
}

// Reads the firmware word as hexadecimal digits at fixed places, each dot overwriting the zero
// that snprintf wrote: 0x200010 becomes 2.00.01. The lowest digit adds a letter: 1 to 9 give G to
// O, 10 to 15 give A to F, and 0 gives none, so 0x200011 becomes 2.00.01G.
void CDRK::BuildVersionTexts() {
  const uint32_t w = HeaderValue<uint32_t>(drk::header::kFirmware);
  char firmware[10] = {};
  std::snprintf(firmware, sizeof firmware, "%01x", (w >> 20) & 0xFF);
  firmware[1] = '.';
  std::snprintf(firmware + 2, sizeof firmware - 2, "%02x", (w >> 12) & 0xFF);
  firmware[4] = '.';
  std::snprintf(firmware + 5, sizeof firmware - 5, "%02x", (w >> 4) & 0xFF);
  const unsigned letter = w & 0xF;
  firmware[7] = letter == 0   ? '\0'
                : letter <= 9 ? static_cast<char>('G' + letter - 1)
                              : static_cast<char>('A' + letter - 10);
  firmware[8] = '\0';
  firmwareText_ = Ascii(firmware);
  char hardware[10] = {};
  std::snprintf(hardware, sizeof hardware, "%02x.%02x.%02x", header_[drk::header::kHardwareMajor],
                header_[drk::header::kHardwareMinor], header_[drk::header::kHardwarePatch]);
  hardwareText_ = Ascii(hardware);
}

int CDRK::ReadDrackFile(const std::u16string& path, int bodyFlag, int firstPassFlag, int reserved, int& code,
                        CTipoVeicolo* vehicle, int reservedIndex) {
  // Nothing leaves the loader: memory that runs out anywhere on the road is an open failure.
  try {
    return LoadFile(path, bodyFlag, firstPassFlag, reserved, code, vehicle, reservedIndex);
  } catch (const std::exception&) {
    code = 1;
    bodyLoaded_ = 0;
    return 0;
  }
}

// Answers 1 on success, or 0 with the reason in code. The checks run from the fixed blocks alone,
// before any body is read; with bodyFlag 0 the load ends after them, the optional first pass and
// the version texts.
int CDRK::LoadFile(const std::u16string& path, int bodyFlag, int firstPassFlag, int reserved, int& code,
                   CTipoVeicolo* vehicle, int reservedIndex) {
  firmwareText_.clear();
  hardwareText_.clear();
  code = 0;
  if (sensors_holder_) {
    if (const float* factor = CUserUnitsOfMeasureMgr::Instance().GetInverseSpeedFactor())
      speedFactor_ = *factor;
  }
  ResetPerFile();
  // Made whether the read then succeeds or fails, and never over an earlier copy.
  MakeDrkBackup(path);

  DrkInput input;
  if (!input.Open(path)) {
    code = 1;
    return 0;
  }
  fileBytes_ = input.Length();
  if (!ReadFixedBlocks(input, code)) return 0;
  const uint16_t version = Version();
  if (HeaderValue<uint16_t>(drk::header::kSignature) != drk::kSignature) {
    code = 4;
    return 0;
  }
  // From version 600 on, a stored length that differs from the file's is not refused.
  if (version < 600 && HeaderValue<uint32_t>(drk::header::kStoredLength) != input.Length()) {
    code = 5;
    return 0;
  }
  if (LapCount() < 1) {
    code = 7;
    return 0;
  }
  if (version < 600 && MeasureCount() < 1) {
    code = 8;
    return 0;
  }
  const bool runsChecked = version >= 600;
  if (runsChecked && RunCount() == 0) {
    code = 9;
    return 0;
  }
  // From version 600 a file may have no measures as long as it has a run; its sizes are then not
  // checked, since there are no samples for them to describe.
  if (!(runsChecked && MeasureCount() < 1)) {
    const bool rawPresent = version <= 320 || HeaderValue<uint32_t>(drk::header::kRawSize) != 0;
    if (!rawPresent || HeaderValue<uint32_t>(drk::header::kFloatSize) == 0) {
      code = 10;
      return 0;
    }
  }
  const uint64_t separator = FindLastPathSeparator(path);
  if (separator == kNoIndex) {
    fileName_ = path;
  } else {
    // The folder keeps its closing separator, so folder_ and fileName_ joined give the path again.
    folder_ = path.substr(0, static_cast<size_t>(separator) + 1);
    fileName_ = path.substr(static_cast<size_t>(separator) + 1);
  }

  // This pass reads no samples, and its result and code go into locals: a failure here does not
  // stop the load, and the full read below decides.
  if (firstPassFlag && version >= 400) {
    int firstCode = 0;
    int dropped = 0;
    ReadBodyByVersion(path, true, dropped, firstCode);
  }
  headerLoaded_ = 1;
  // Has to come before ChooseReferenceSpeed, which tests the hardware text.
  BuildVersionTexts();
  bodyRequested_ = bodyFlag;
  if (bodyFlag == 0) return 1;

  int dropped = 0;
  if (!ReadBodyByVersion(path, false, dropped, code)) {
    bodyLoaded_ = 0;
    return 0;
  }
  FixUnitTexts();
  ChooseReferenceSpeed();
  BuildRunList(vehicle, reservedIndex);
  BuildMeasureList();
  ComputeMeasureSamples(reserved);
  headerLoaded_ = 1;
  bodyLoaded_ = 1;
  FindBestLaps();
  BuildLapTimeTable(true);
  ApplyMathDefinitions();
  // Below version 600 the device counts as 0, which matches neither list, so no math channel is
  // ensured.
  const uint32_t device = Version() >= 600 ? DeviceCode() : 0;
  if (device == 48 || device == 56 || device == 59 || device == 60) {
    for (int kind = 1; kind <= 4; ++kind) AssicuraPresenzaCanaleMatematico(kind, true);
  } else if (device == 18 || device == 70 || device == 317 || device == 318) {
    AssicuraPresenzaCanaleMatematico(5, true);
  }
  RunTriggerFiles();
  return 1;
}

int CDRK::ReadBodyByVersion(const std::u16string& path, bool noSamples, int& dropped, int& code) {
  switch (Version()) {
    case 100:
    case 200:
    case 320:
      return ReadDrackFileVers100(path, dropped, noSamples, code);
    case 400:
    case 450:
    case 451:
      return ReadDrackFileVers400(path, dropped, noSamples, code);
    case 500:
      return ReadDrackFileVers500(path, dropped, noSamples, code);
    case 550:
      return ReadDrackFileVers550(path, dropped, noSamples, code);
    case 600:
      return ReadDrackFileVers600(path, dropped, noSamples, code);
    case 700:
      return ReadDrackFileVers700(path, dropped, noSamples, code);
    default:
      // Only a version the fixed blocks let through comes here; a failure never reads "All OK.".
      code = 2;
      return 0;
  }
}

// Only a unit of exactly C or F gains the degree sign, so a text that already has one is left
// alone and a second run changes nothing. The longest replacement is 6 bytes, which leaves closing
// zeros in the 10-byte field.
void CDRK::FixUnitTexts() {
  for (int32_t i = 0; i < MeasureCount(); ++i) {
    char* unit = reinterpret_cast<char*>(Measure(i) + drk::measure::kUnit);
    const std::string text(unit, strnlen(unit, drk::measure::kUnitSize));
    std::string replaced;
    if (text == "C" || text == "F") {
      replaced = "\xC2\xB0" + text;
    } else if (text.rfind("\xCE\xBB", 0) == 0) {
      replaced = "lambda";
    } else {
      continue;
    }
    std::fill(unit, unit + drk::measure::kUnitSize, '\0');
    std::copy(replaced.begin(), replaced.end(), unit);
  }
}

bool CDRK::IsReferenceCandidate(int32_t i) const {
  return drk::Load<int16_t>(Measure(i), drk::measure::kKind) == 3 &&
         drk::Load<uint32_t>(Sensor(i), drk::sensor::kLetterCode) == 95 &&
         drk::Load<uint32_t>(Sensor(i), drk::sensor::kLetterCode2) == 0;
}

int32_t CDRK::FirstOfKind3() const {
  for (int32_t i = 0; i < MeasureCount(); ++i) {
    if (drk::Load<int16_t>(Measure(i), drk::measure::kKind) == 3) return i;
  }
  return -1;
}

// Hardware whose major byte is 41 in hexadecimal gets a replacement when the stored reference is
// no candidate: the first candidate, else the last measure of kind 3, else -1. With kinds 3, 1, 3
// and no candidate, the choice is index 2. Other hardware keeps a reference of kind 3 and
// otherwise gets -1, with no search.
void CDRK::ChooseReferenceSpeed() {
  const int32_t stored = ReferenceSpeed();
  const int32_t count = MeasureCount();
  const bool inRange = stored >= 0 && stored < count;
  if (hardwareText_.rfind(u"41", 0) == 0) {
    if (inRange && IsReferenceCandidate(stored)) return;
    int32_t chosen = -1;
    int32_t lastKind3 = -1;
    for (int32_t i = 0; i < count; ++i) {
      if (drk::Load<int16_t>(Measure(i), drk::measure::kKind) != 3) continue;
      lastKind3 = i;
      if (chosen < 0 && IsReferenceCandidate(i)) chosen = i;
    }
    SetHeaderValue<int16_t>(drk::header::kReferenceSpeed,
                            static_cast<int16_t>(chosen >= 0 ? chosen : lastKind3));
    return;
  }
  if (!inRange || drk::Load<int16_t>(Measure(stored), drk::measure::kKind) != 3) {
    SetHeaderValue<int16_t>(drk::header::kReferenceSpeed, -1);
  }
}

// Takes the recorded measures first, so all of them have been processed when the first math
// measure is reached.
void CDRK::ComputeMeasureSamples(int mode) {
  const bool rawMode = mode != 0;
  for (int32_t i = 0; i < StoredCount() && i < MeasureCount(); ++i) ProcessMeasure(i, rawMode);
  for (int32_t i = std::max<int32_t>(StoredCount(), 0); i < MeasureCount(); ++i) ProcessMeasure(i, rawMode);
}

// Counts only definitions that create a measure; if none does, nothing is processed again.
void CDRK::ApplyMathDefinitions() {
  if (!mathChannels_) return;
  int changes = 0;
  for (const DrkMathDefinition& definition : mathChannels_->Definitions()) {
    int32_t index = -1;
    bool created = false;
    if (ApplyMathDefinition(definition, index, created) != 0 || !created) continue;
    ++changes;
    if (definition.speedReference == 1 && definition.kind == 3 && index >= 0 && index < MeasureCount() &&
        drk::Load<int16_t>(Measure(index), drk::measure::kKind) == 3 && index != ReferenceSpeed()) {
      const int16_t previous = static_cast<int16_t>(ReferenceSpeed());
      SetHeaderValue<int16_t>(drk::header::kReferenceSpeed, static_cast<int16_t>(index));
      // The distance depends on the reference speed. When it cannot be computed from the new one,
      // the old reference returns and the distance is made again from it, so the two stay in step.
      if (!ComputeDistance()) {
        SetHeaderValue<int16_t>(drk::header::kReferenceSpeed, previous);
        ComputeDistance();
      }
    }
  }
  // Waits until all definitions are applied, then processes every math measure, including those
  // that existed before.
  if (changes > 0) {
    for (int32_t i = std::max<int32_t>(StoredCount(), 0); i < MeasureCount(); ++i) ProcessMeasure(i, false);
  }
}
