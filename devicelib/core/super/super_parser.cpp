/*
 * Lays several parsers end to end on one time axis in ascending key order, then merges their
 * same-named float channels and renumbers their sessions. Init works in passes: the windows are
 * fixed before times are shifted, and the total is known before channels are created. Channels and
 * sessions are only pointed to, so the parsers must outlive this object.
 */
#include "core/super/super_parser.h"

#include <algorithm>

#include "core/channels/parsed_channel.h"
#include "core/parser/parser.h"

namespace {
constexpr uint64_t kShortestPeriod = 1000000;  // a file's window is a whole number of these or longer periods
}

void CSuperParser::AddParsers(const std::map<double, IRkParser*>& parsers) {
  for (const auto& [key, object] : parsers) {
    auto* parser = dynamic_cast<CParser*>(object);
    if (!parser || entries_.count(key)) continue;
    SSuperParserEntry entry;
    entry.key = key;
    entry.parser = parser;
    entries_.emplace(key, entry);
  }
}

bool CSuperParser::Init(const std::map<double, IRkParser*>& parsers) {
  AddParsers(parsers);
  if (entries_.empty()) return false;

  uint64_t total = 0;
  for (auto& [key, entry] : entries_) {
    const ParserTimeRange range = entry.parser->GetTimeRange();
    entry.start = range.start;
    entry.offset = total;
    // At least one second, so the divisor is never zero. With 1 s periods a 2.5 s span gives 3 s,
    // and so does an exact 2 s span, which keeps the range's end inside the window.
    const uint64_t period = std::max(range.largestPeriod, kShortestPeriod);
    // The span rounded up to whole periods; a parser without any time wraps to one period.
    entry.duration = ((range.end - range.start) / period + 1) * period;
    entry.gpsWeek = static_cast<uint16_t>(range.gpsWeek);
    entry.gpsTowMs = range.gpsTowMs;
    total += entry.duration;
  }

  const SSuperParserEntry* previous = nullptr;
  for (auto& [key, entry] : entries_) {
    entry.parser->ShiftTimes(entry.start, entry.offset, entry.offset + entry.duration);
    // The first parser has nothing before it; each later one rebuilds its GPS time from the
    // gpsWeek and gpsTowMs of the parser just before.
    if (previous) {
      for (auto& [name, source] : entry.parser->GpsSources()) {
        source->RebuildGpsTime(0, static_cast<int16_t>(previous->gpsWeek), previous->gpsTowMs);
      }
    }
    previous = &entry;
  }

  for (const auto& [key, entry] : entries_) {
    for (const auto& channel : entry.parser->GetChannels()) {
      auto* floatChannel = dynamic_cast<CParsedChannel<float>*>(channel.get());
      if (!floatChannel) continue;
      const std::string& name = floatChannel->GetName();
      auto it = std::find_if(channels_.begin(), channels_.end(),
                             [&](const auto& superChannel) { return superChannel->GetName() == name; });
      if (it == channels_.end()) {
        channels_.push_back(std::make_unique<CSuperChannel>(name, 0, total));
        // push_back may have moved the vector's storage, so the iterator is taken anew.
        it = channels_.end() - 1;
      }
      (*it)->AddSource({entry.offset, entry.duration, floatChannel});
    }
  }

  int32_t number = 1;
  for (const auto& [key, entry] : entries_) {
    // Numbers run on across parsers, because two parsers may use the same sessionNumber.
    for (const auto& [sessionNumber, session] : entry.parser->GetSessions()) {
      sessions_.emplace(number++, session.get());
    }
  }
  return true;
}

// Refreshes the summaries on every call; null sessions stay in the map.
const std::map<int32_t, SRkSession*>& CSuperParser::GetSessions() {
  for (auto& [number, session] : sessions_) {
    if (session) session->UpdateSummary();
  }
  return sessions_;
}
