// Sessions, laps, and the setters that write texts and values to the current session.
#include <cstring>
#include <new>

#include "core/parser/parser.h"
#include "foundation/text/encoding.h"

// The new session is held outside the sessions map, since its number is not known yet.
// GetOrCreateLap later moves the owning pointer into the map; the object itself stays in place, so
// currentSession_ remains valid.
SRkSession* CParser::EnsureCurrentSession() {
  if (!currentSession_) {
    pendingSession_ = std::make_unique<SRkSession>();
    currentSession_ = pendingSession_.get();
  }
  return currentSession_;
}

// Finds or makes both the session and the lap. The map keeps ownership of the returned lap, and
// null means that memory ran out.
SRkLap* CParser::GetOrCreateLap(int32_t sessionNumber, int32_t lapNumber) {
  try {
    // The first lap adopts the waiting session under the caller's number. After SetVehicleName and
    // then GetOrCreateLap(1, 1), session 1 therefore carries the vehicle name.
    if (sessions_.empty() && pendingSession_) {
      // Made before the map is touched, so a failed allocation here leaves no empty lap slot
      // behind.
      auto lap = std::make_unique<SRkLap>();
      auto& laps = pendingSession_->laps;
      laps[lapNumber] = std::move(lap);
      pendingSession_->number = sessionNumber;
      sessions_[sessionNumber] = std::move(pendingSession_);
    } else {
      auto it = sessions_.find(sessionNumber);
      if (it == sessions_.end()) {
        auto session = std::make_unique<SRkSession>();
        session->number = sessionNumber;
        session->laps[lapNumber] = std::make_unique<SRkLap>();
        sessions_[sessionNumber] = std::move(session);
      } else {
        // MutableSessions gives callers the map itself, so a key may be present with a null
        // session; it is filled in here.
        if (!it->second) {
          it->second = std::make_unique<SRkSession>();
          it->second->number = sessionNumber;
        }
        auto& slot = it->second->laps[lapNumber];
        // The slot is null when operator[] has just created it, and also when an earlier
        // allocation failed after creating it. An existing lap is kept with its data.
        if (!slot) slot = std::make_unique<SRkLap>();
      }
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Each branch above leaves both keys in place, so neither at() call below can throw.
  SRkSession* session = sessions_.at(sessionNumber).get();
  // Only the first session becomes current here. Adding laps to session 2 afterwards does not
  // redirect the setters, which keep writing to session 1.
  if (!currentSession_) currentSession_ = session;
  return session->laps.at(lapNumber).get();
}

void CParser::SetVehicleName(const std::string& text) {
  EnsureCurrentSession()->vehicle = text;
}
void CParser::SetRacerName(const std::string& text) {
  EnsureCurrentSession()->racer = text;
}
void CParser::SetTrackName(const std::string& text) {
  EnsureCurrentSession()->track = text;
}
void CParser::SetSessionTypeName(const std::string& text) {
  EnsureCurrentSession()->sessionType = text;
}
void CParser::SetChampionshipName(const std::string& text) {
  EnsureCurrentSession()->championship = text;
}
void CParser::SetNoteText(const std::string& text) {
  EnsureCurrentSession()->note = text;
}
void CParser::SetHardwareNameText(const std::string& text) {
  EnsureCurrentSession()->hardwareName = text;
}
void CParser::SetRaceModeText(const std::string& text) {
  EnsureCurrentSession()->raceMode = text;
}
void CParser::SetVetText(const std::string& text) {
  EnsureCurrentSession()->vetText = text;
}
void CParser::SetPrfdText(const std::string& text) {
  EnsureCurrentSession()->prfdText = text;
}
void CParser::SetTrackTypeText(const std::string& text) {
  EnsureCurrentSession()->trtyText = text;
}

// The record begins with the track name, which replaces a name set earlier through SetTrackName.
// strnlen stops at 96 bytes when the name has no terminator.
void CParser::SetTrackRecord(const uint8_t* record) {
  SRkSession* session = EnsureCurrentSession();
  std::memcpy(session->trackRecord.data(), record, kTrackRecordSize);
  const char* name = reinterpret_cast<const char*>(session->trackRecord.data());
  session->track.assign(name, strnlen(name, kTrackRecordSize));
  // Takes bytes 36 to 43 in the host's byte order; memcpy is used because the address need not be
  // aligned for a uint64_t.
  std::memcpy(&trackRecordValue_, record + 36, sizeof trackRecordValue_);
}

// The date is stored twice, in the parser and in its current session, and the two copies must be
// changed together.
void CParser::SetStartDateTime(const std::tm& dateTime) {
  SRkSession* session = EnsureCurrentSession();
  dateTime_ = dateTime;
  session->startDateTime = dateTime;
}

void CParser::SetSessionValue(const std::string& name, float value) {
  EnsureCurrentSession()->floatValues[name] = value;
}

// The name becomes a UTF-8 key, so this writes to the same entry as SetSessionValue does for the
// equal name.
void CParser::SetSessionFloatValue(const std::u16string& name, float value) {
  EnsureCurrentSession()->floatValues[WStrToUtf8(name)] = value;
}

void CParser::SetSessionIntValue(const std::u16string& name, int32_t value) {
  EnsureCurrentSession()->intValues[WStrToUtf8(name)] = value;
}

void CParser::SetSessionText(const std::u16string& name, const std::u16string& text) {
  EnsureCurrentSession()->textValues[WStrToUtf8(name)] = WStrToUtf8(text);
}

void CParser::SetSessionTextUtf8(const std::u16string& name, const std::string& text) {
  EnsureCurrentSession()->textValues[WStrToUtf8(name)] = text;
}
