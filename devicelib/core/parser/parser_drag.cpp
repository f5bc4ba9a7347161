// The parser base's drag-race corrections.
#include <cstring>

#include "core/channels/rk_channel.h"
#include "core/parser/parser.h"

namespace {

// The code is copied as a uint32_t, so it takes bytes 8 to 11 of the 64-byte record.
constexpr size_t kDeviceCodeOffset = 8;

// Where the device code of the file's logger is stored: the first record of the first group
// of source identification records.
uint8_t* DeviceCodeBytes(IdentMap& idents) {
  // A group can exist without records, because operator[] on the map creates an empty one, so both
  // levels are checked before front() is called.
  if (idents.empty() || idents.begin()->second.empty()) return nullptr;
  // The map is ordered, so the first group is the one with the lowest key. The pointer aims into
  // the stored record, which lets the caller write a changed code back.
  return idents.begin()->second.front().data() + kDeviceCodeOffset;
}

}  // namespace

void CParser::FixDragChannels() {
  uint8_t* codeBytes = DeviceCodeBytes(sourceIdents_);
  if (!codeBytes) return;
  uint32_t code;
  std::memcpy(&code, codeBytes, sizeof code);

  // This must come before the table lookup, which goes by the resulting code: 430 in a drag race
  // mode is stored as 431 and then gets the fixes for 431.
  if (currentSession_ && IsDragRaceMode(currentSession_->raceMode)) {
    code = DragRaceDeviceCode(code);
    std::memcpy(codeBytes, &code, sizeof code);
  }

  const std::vector<DragChannelFix>* table = DragChannelTable(code);
  if (!table) return;
  for (auto& channel : channels_) {
    const DragChannelFix* fix = FindDragChannelFix(*table, channel->GetName());
    if (!fix) continue;
    channel->SetFunctionCode(fix->functionCode);
    if (fix->newName) {
      channel->SetName(fix->newName);
      // The rename bypasses AddChannelUnique, so its record of used names has to be made again.
      NoteChannelNamesChanged();
    }
  }
}

// A null record leaves the session untouched. A value replaces only its namesake in the map of its
// own kind, so an integer and a float may share one name. The returned text is empty in either
// case.
std::string CParser::SetDragRunInfo(const SDrkRunRecord* record) {
  if (!record) return {};
  SRkSession* session = EnsureCurrentSession();
  for (DragRunValue& value : ReadDragRunValues(*record)) {
    switch (value.kind) {
      case DragRunValue::Kind::Text:
        session->textValues[value.name] = std::move(value.text);
        break;
      case DragRunValue::Kind::Float:
        session->floatValues[value.name] = value.floatValue;
        break;
      case DragRunValue::Kind::Integer:
        session->intValues[value.name] = value.intValue;
        break;
    }
  }
  return {};
}
