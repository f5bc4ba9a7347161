// The data packets between the tags: single samples, runs of one channel, groups, arrays and
// fragments of any of them.
#include <algorithm>
#include <cstring>
#include <optional>

#include "core/numeric/raw_sample.h"
#include "core/parser/progress_sink.h"
#include "parsers/tagged/tagged_parser.h"

namespace {

constexpr uint64_t kTimeWindow = 60000000;  // 60 s either side of the running maximum
// A packet that failed its checks. It also serves as the step: FoundUnknownData moves on one byte
// and tries again. No sound packet is this short, since the smallest takes 8 bytes.
constexpr uint32_t kBad = 1;

// The time is four bytes of milliseconds after "(" and the packet letter. It is widened before the
// multiplication, which would overflow 32 bits after about 71 minutes.
uint64_t PacketTime(const uint8_t* p) {
  return uint64_t{ReadU32(p + 2)} * 1000;
}

// Microseconds between array members for a unit code. An unknown code gives 0, which puts all
// members at the packet time.
uint64_t ArrayStep(uint16_t unit) {
  switch (unit) {
    case 100:
      return 1000000;
    case 103:
      return 1000;
    case 106:
      return 1;
    default:
      return 0;
  }
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// A rebuilt packet lies in a buffer outside the file and has no file position, so it gets 0.
uint64_t CParserVantor_2Gv4::PositionOf(const uint8_t* p) const {
  if (!fileStart_ || p < fileStart_ || p >= fileStart_ + fileLength_) return 0;
  return OffsetOf(p);
}

// Uses the flat index once it is built and the map before that. A filled index is the sole source,
// so a change to channelMap_ shows here only after IndexChannels has run again.
CCanaleXRK* CParserVantor_2Gv4::FindChannel(uint16_t index) const {
  if (!channelIndex_.empty()) return index < channelIndex_.size() ? channelIndex_[index] : nullptr;
  const auto found = channelMap_.find(index);
  return found == channelMap_.end() ? nullptr : found->second.get();
}

void CParserVantor_2Gv4::IndexChannels() {
  channelIndex_.clear();
  if (channelMap_.empty()) return;
  // One slot for each number up to the highest: channels 2 and 5 give six slots, four of them
  // null. The slots are plain pointers to channels that channelMap_ owns.
  channelIndex_.assign(size_t{channelMap_.rbegin()->first} + 1, nullptr);
  for (const auto& [index, channel] : channelMap_) channelIndex_[index] = channel.get();
}

// While the maximum is 0 there is nothing to compare with, so the first time is accepted whatever
// it is. With the maximum at 30 s the lower bound does not apply and times up to 90 s pass.
bool CParserVantor_2Gv4::TimeRejected(uint64_t t) const {
  const uint64_t m = runningMax_;
  return m != 0 && (t > m + kTimeWindow || (m > kTimeWindow && t < m - kTimeWindow));
}

// Ends the progress level as failed and gives the value that a packet handler returns to stop the
// walk.
uint32_t CParserVantor_2Gv4::StopOnFullStore() {
  sink_.FineLivello(progressTask_, false);
  return kStopWalk;
}

int CParserVantor_2Gv4::StoreSamples(CCanaleXRK& channel, uint64_t timeUs, uint32_t count,
                                     const uint8_t* bytes, bool single) {
  int result = 0;
  // Deferred storing gets the first chance. If it declines, or is off for this file, the samples
  // are converted and stored at once.
  if (deferred_ && deferred_->Add(channel, timeUs, count, bytes, single, result)) return result;
  return single ? channel.ConvertiAndAddValore(timeUs, bytes)
                : channel.ConvertiAndAddValori(timeUs, count, bytes);
}

// Returns the bytes used, kBad, kStopWalk, or 0 for an unknown letter. The caller must make sure
// that p[1] can be read.
uint32_t CParserVantor_2Gv4::HandlePacket(const uint8_t* p) {
  switch (p[1]) {
    case 'S':
      return HandleSamplePacket(p, fileStart_, fileLength_, true);
    case 'M':
      return HandleMultiSamplePacket(p, fileStart_, fileLength_, true);
    case 'G':
      return HandleGroupPacket(p, fileStart_, fileLength_, true);
    case 'A':
      return HandleArrayPacket(p, fileStart_, fileLength_, true);
    case 'c':
      return HandleFragmentPacket(p, true);
    case 'C':
      return HandleFragmentPacket(p, false);
    default:
      RecordBadData(OffsetOf(p));
      return 0;
  }
}

// The frame is "(S", time, channel number, sample and ")": a 2-byte sample makes 11 bytes. base
// and length bound the data, so the same code reads the file and a rebuilt packet; top is false
// for the latter, which has no file offset to report.
uint32_t CParserVantor_2Gv4::HandleSamplePacket(const uint8_t* p, const uint8_t* base, uint64_t length,
                                                bool top) {
  if (top && !ReportProgress(OffsetOf(p))) return kStopWalk;
  const uint64_t remaining = length - static_cast<uint64_t>(p - base);
  CCanaleXRK* channel = remaining >= 8 ? FindChannel(ReadU16(p + 6)) : nullptr;
  const uint64_t size = channel ? uint64_t{channel->descriptor.sample_size} + 9 : 0;
  // The order matters: size means something only with a channel, and the closing byte may be read
  // only once the length is known to reach it.
  if (!channel || remaining < size || p[size - 1] != ')') {
    RecordBadData(PositionOf(p));
    return kBad;
  }
  const uint64_t t = PacketTime(p);
  if (TimeRejected(t)) {
    ++channel->rejected;
    // The frame was sound and only its time was not, so the walk steps over the whole packet.
    return static_cast<uint32_t>(size);
  }
  ++channel->samples;
  // Raised before the store is asked, so a sample that the store refuses still moves the time
  // window.
  runningMax_ = std::max(runningMax_, t);
  const int result = StoreSamples(*channel, t, 1, p + 8, true);
  if (result == kStoreOutOfMemory) return StopOnFullStore();
  if (result == kStoreTimeNotAfter) ++channel->rejected;
  return static_cast<uint32_t>(size);
}

uint32_t CParserVantor_2Gv4::HandleMultiSamplePacket(const uint8_t* p, const uint8_t* base, uint64_t length,
                                                     bool top) {
  if (top && !ReportProgress(OffsetOf(p))) return kStopWalk;
  const uint64_t remaining = length - static_cast<uint64_t>(p - base);
  CCanaleXRK* channel = remaining >= 10 ? FindChannel(ReadU16(p + 6)) : nullptr;
  const uint32_t count = channel ? ReadU16(p + 8) : 0;
  // A count follows the channel number, so the frame takes 11 bytes: three samples of 2 bytes make
  // 17. The product is formed in 64 bits so that a large count cannot wrap past the length check.
  const uint64_t size = channel ? uint64_t{count} * channel->descriptor.sample_size + 11 : 0;
  if (!channel || remaining < size || p[size - 1] != ')') {
    RecordBadData(PositionOf(p));
    return kBad;
  }
  const uint64_t t = PacketTime(p);
  if (TimeRejected(t)) {
    ++channel->rejected;
    return static_cast<uint32_t>(size);
  }
  ++channel->samples;
  const int result = StoreSamples(*channel, t, count, p + 10, false);
  if (result == kStoreOutOfMemory) return StopOnFullStore();
  if (result == kStoreTimeNotAfter) {
    ++channel->rejected;
  } else if (count >= 1) {
    // The maximum moves to the time of the run's last sample: five samples 10000 us apart reach t
    // + 40000. An empty run leaves it alone, and count - 1 is never formed from 0.
    runningMax_ = std::max(runningMax_, t + uint64_t{count - 1} * channel->descriptor.period_us);
  }
  return static_cast<uint32_t>(size);
}

namespace {

// The member's channel, or null when it counts as absent: not known at definition time, gone
// since, or changed in size by a later configuration.
CCanaleXRK* Member(const SPacketGroup& group, size_t i, CCanaleXRK* found) {
  if (group.memberSizes[i] == 0 || !found) return nullptr;
  return found->descriptor.sample_size == group.memberSizes[i] ? found : nullptr;
}

}  // namespace

uint32_t CParserVantor_2Gv4::HandleGroupPacket(const uint8_t* p, const uint8_t* base, uint64_t length,
                                               bool top) {
  return HandleMemberPacket(p, base, length, top, groupMap_, false);
}

uint32_t CParserVantor_2Gv4::HandleArrayPacket(const uint8_t* p, const uint8_t* base, uint64_t length,
                                               bool top) {
  return HandleMemberPacket(p, base, length, top, arrayMap_, true);
}

// Group and array packets share their frame: a definition id, one sample per member and ")".
// A group's members all take the packet time; an array's member i lies i steps after it.
uint32_t CParserVantor_2Gv4::HandleMemberPacket(const uint8_t* p, const uint8_t* base, uint64_t length,
                                                bool top, const std::map<uint16_t, SPacketGroup>& definitions,
                                                bool isArray) {
  if (top && !ReportProgress(OffsetOf(p))) return kStopWalk;
  const uint64_t remaining = length - static_cast<uint64_t>(p - base);
  const SPacketGroup* definition = nullptr;
  if (remaining >= 8) {
    const auto found = definitions.find(ReadU16(p + 6));
    if (found != definitions.end()) definition = &found->second;
  }
  const uint64_t size = definition ? definition->total + 9 : 0;
  // This is the one length check for the whole packet. The loop below steps by memberSizes without
  // another, so total must be at least their sum.
  if (!definition || remaining < size || p[size - 1] != ')') {
    RecordBadData(PositionOf(p));
    return kBad;
  }
  const uint64_t t = PacketTime(p);
  if (TimeRejected(t)) {
    RecordBadData(PositionOf(p));
    return static_cast<uint32_t>(size);
  }
  runningMax_ = std::max(runningMax_, t);
  const uint64_t step = isArray ? ArrayStep(definition->unit) : 0;
  const uint8_t* sample = p + 8;
  for (size_t i = 0; i < definition->members.size(); ++i) {
    CCanaleXRK* channel = Member(*definition, i, FindChannel(definition->members[i]));
    if (!channel) {
      RecordBadData(PositionOf(p));
      // The bytes of an absent member are still skipped, or the members after it would be read
      // from the wrong place. With sizes 2, 4 and 2 the third sample is at offset 6 even if the
      // second channel is gone.
      sample += definition->memberSizes[i];
      continue;
    }
    // With unit 103, array member 3 lies 3000 us after the packet time.
    const uint64_t ti = t + i * step;
    runningMax_ = std::max(runningMax_, ti);
    ++channel->samples;
    const int result = StoreSamples(*channel, ti, 1, sample, true);
    if (result == kStoreOutOfMemory) return StopOnFullStore();
    if (result == kStoreTimeNotAfter) ++channel->rejected;
    sample += definition->memberSizes[i];
  }
  return static_cast<uint32_t>(size);
}

// Collects the fragments of one packet and, at the one marked last, rebuilds the packet and passes
// it to its usual handler. A sound fragment returns its own size even when its set fails, so the
// walk goes on behind it.
uint32_t CParserVantor_2Gv4::HandleFragmentPacket(const uint8_t* p, bool withLength) {
  if (!ReportProgress(OffsetOf(p))) return kStopWalk;
  const uint64_t remaining = uint64_t{fileLength_} - OffsetOf(p);
  uint32_t dataLength = 0;
  if (withLength) {
    if (remaining < 7) {
      RecordBadData(OffsetOf(p));
      return kBad;
    }
    dataLength = p[6];
  } else {
    if (remaining < 6) {
      RecordBadData(OffsetOf(p));
      return kBad;
    }
    // Without a length byte the data runs up to the first ")". The search ends at offset 14,
    // because a fragment holds at most 8 data bytes from offset 6.
    uint64_t at = 6;
    while (at <= 14 && at < remaining && p[at] != ')') ++at;
    if (at > 14 || at >= remaining) {
      RecordBadData(OffsetOf(p));
      return kBad;
    }
    dataLength = static_cast<uint32_t>(at - 6);
  }
  // Bits 0 to 9 are the fragment number, bit 10 marks the last one, bits 11 to 19 are the id and
  // bits 20 to 23 the kind. For example, 0x100C02 is fragment 2, last, id 1, kind 1.
  const uint32_t header = ReadU32(p + 2);
  const uint32_t number = header & 0x3FF;
  const bool last = (header >> 10) & 1;
  const uint16_t id = static_cast<uint16_t>((header >> 11) & 0x1FF);
  const uint32_t kind = (header >> 20) & 0xF;
  if (kind > 3) {
    RecordBadData(OffsetOf(p));
    return kBad;
  }
  // An id is at most 511, so the ranges of the four kinds do not overlap. The first fragment of a
  // kind and id creates its assembler here.
  SFragmentAssembler& assembler = assemblers_[kind * 65535 + id];
  const uint32_t dataOffset = withLength ? 7 : 6;
  const uint32_t size = dataLength + dataOffset + 1;
  if (dataLength < 1 || dataLength > 8 || remaining < size || p[size - 1] != ')') {
    ++assembler.badData;
    RecordBadData(OffsetOf(p));
    return kBad;
  }
  const uint16_t key = static_cast<uint16_t>(number);
  if (assembler.fragments.count(key) != 0) {
    ++assembler.badData;
    RecordBadData(OffsetOf(p));
    // A first fragment that the set holds already begins the next set: a fragment of this one
    // was lost, and nothing would ever complete it, so every later set of the id would be lost
    // with it. Any other repeated number is dropped.
    if (key != 0) return size;
    assembler.fragments.clear();
    assembler.highest = -1;
  }
  // Keeps a pointer into the file's bytes, not a copy, so the file must stay in memory until the
  // set is rebuilt.
  assembler.fragments.emplace(key, std::make_pair(p + dataOffset, dataLength));
  assembler.highest = std::max<int32_t>(assembler.highest, static_cast<int32_t>(number));
  if (!last) return size;
  // The numbers are distinct, so highest + 1 of them means that none is missing. Fragments 0, 1
  // and 3 are three where four are needed; such a set stays until a new fragment 0 clears it.
  if (assembler.fragments.size() != static_cast<size_t>(assembler.highest) + 1) {
    ++assembler.badData;
    RecordBadData(OffsetOf(p));
    return size;
  }
  uint32_t answer = size;
  if (RebuildFragments(kind, id, assembler)) {
    const uint8_t* buffer = assembler.rebuilt.data();
    const uint64_t bufferLength = assembler.rebuilt.size();
    uint32_t used = kBad;
    switch (kind) {
      case 0:
        used = HandleSamplePacket(buffer, buffer, bufferLength, false);
        break;
      case 1:
        used = HandleMultiSamplePacket(buffer, buffer, bufferLength, false);
        break;
      case 2:
        used = HandleGroupPacket(buffer, buffer, bufferLength, false);
        break;
      default:
        used = HandleArrayPacket(buffer, buffer, bufferLength, false);
        break;
    }
    // A full store must stop the walk of the file too, so it replaces the fragment's size as the
    // answer.
    if (used == kStopWalk) {
      answer = kStopWalk;
    } else if (used == kBad) {
      ++assembler.badData;
      RecordBadData(OffsetOf(p));
    }
  } else {
    ++assembler.badData;
    RecordBadData(OffsetOf(p));
  }
  // The set is used up whether or not the rebuild worked, so the next set of this id starts empty.
  assembler.fragments.clear();
  assembler.highest = -1;
  assembler.rebuilt.clear();
  return answer;
}

// Writes the packet as its handler expects it in the file. The map is ordered by fragment number,
// so the order of arrival does not matter. The set must not be empty.
bool CParserVantor_2Gv4::RebuildFragments(uint32_t kind, uint16_t id, SFragmentAssembler& assembler) {
  std::vector<uint8_t> data;
  for (const auto& [number, fragment] : assembler.fragments)
    data.insert(data.end(), fragment.first, fragment.first + fragment.second);
  const uint32_t firstLength = assembler.fragments.begin()->second.second;
  // The first four data bytes are the packet time. The id, which comes from the fragment header,
  // has to go in right behind them.
  const size_t head = std::min<uint32_t>(4, firstLength);
  std::vector<uint8_t>& out = assembler.rebuilt;
  out.clear();
  out.push_back('(');
  switch (kind) {
    case 0:
    case 3: {
      if (kind == 0 ? !FindChannel(id) : arrayMap_.count(id) == 0) return false;
      out.push_back(kind == 0 ? 'S' : 'A');
      out.insert(out.end(), data.begin(), data.begin() + head);
      PutU16(out, id);
      out.insert(out.end(), data.begin() + head, data.end());
      break;
    }
    case 1: {
      CCanaleXRK* channel = FindChannel(id);
      if (!channel || channel->descriptor.sample_size == 0) return false;
      const uint64_t sampleSize = channel->descriptor.sample_size;
      const uint64_t rest = data.size() - head;
      // Two limits of our own: a set too short for its lead sample, or with more samples than
      // the u16 count holds, is bad data; rebuilt, it would be read past its bytes or cut short.
      if (rest < sampleSize) return false;
      // With 14 bytes of 2-byte samples this gives 7.
      const uint64_t count = (rest - sampleSize) / sampleSize + 1;
      if (count > 0xFFFF) return false;
      out.push_back('M');
      out.insert(out.end(), data.begin(), data.begin() + head);
      PutU16(out, id);
      PutU16(out, static_cast<uint16_t>(count));
      const auto lead = data.begin() + static_cast<std::ptrdiff_t>(head);
      const auto others = lead + static_cast<std::ptrdiff_t>(sampleSize);
      // The sample that was sent first moves to the end of the run: A B C D becomes B C D A.
      out.insert(out.end(), others, data.end());
      out.insert(out.end(), lead, others);
      break;
    }
    default: {
      // Our own limit: the group id must lie inside the first fragment, which is where it is
      // read; a shorter first fragment would have it taken from the next one.
      if (firstLength < 6 || groupMap_.count(ReadU16(data.data() + 4)) == 0) return false;
      // A group's data already carries its id behind the time, so nothing is inserted and the
      // header's id is not used.
      out.push_back('G');
      out.insert(out.end(), data.begin(), data.end());
      break;
    }
  }
  out.push_back(')');
  return true;
}

void CParserVantor_2Gv4::HandOverChannels() {
  for (auto& [index, channel] : channelMap_) {
    // Ownership of the parsed channel moves to the parser's channel list; a channel that releases
    // nothing is passed over. This belongs after the last packet.
    if (std::unique_ptr<IRkChannel> parsed = channel->ReleaseParsed()) AddChannelUnique(std::move(parsed));
  }
}
