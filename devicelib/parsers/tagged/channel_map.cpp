// The channel configuration: descriptors to channels, array and group definitions, converters.
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "core/channels/parsed_channel.h"
#include "core/numeric/raw_sample.h"
#include "foundation/log/log.h"
#include "foundation/text/format.h"
#include "gps/gps_samples.h"
#include "gps/gps_source_factory.h"
#include "parsers/plain_numbers/converter_drk.h"
#include "parsers/tagged/catalogue/funzioni.h"
#include "parsers/tagged/converters/data_types.h"
#include "parsers/tagged/converters/lat_lon.h"
#include "parsers/tagged/tagged_parser.h"
#include "units/units_manager.h"

namespace {

// Turns a configuration block into the parser's channels, arrays, groups and converters.
// HandleConfigurationTag sorts the inner tags by name and has GeneraMappeSCanale fill channelMap_
// first, because the later records refer to channels by id and take sample sizes from them.
// BuildConverters comes last and works over the whole map. A later block updates the map: a
// channel with an unchanged descriptor is left alone, and a changed one can keep its stored
// samples if its default unit stays the same.
constexpr const char* kGenera = "CParserVantor_2Gv4::GeneraMappeSCanale";
constexpr uint32_t kPacketQuantity = 26;
// Values of this data type go through CConverterDRK and never ask the catalogue for a converter.
constexpr uint32_t kFmtBitfield = 13;
// A descriptor with this raw value is taken even when its acquired field is 0.
constexpr uint32_t kNoRaw = 255;
// A GPS channel with a smaller sample gets no GPS reader and is kept as an ignored packet.
constexpr uint32_t kGpsFixBytes = 56;

// Example: 0xA8A07 splits into quantity 7, object 20 and position 21. Bits from 20 up are not
// looked at here.
uint32_t Quantity(uint32_t code) {
  return code & 0x7F;
}
uint32_t Object(uint32_t code) {
  return (code >> 7) & 0xFF;
}
uint32_t Position(uint32_t code) {
  return (code >> 15) & 0x1F;
}

// The name may fill its whole field without a terminating zero, so the length is bounded by the
// field.
std::string DescriptorName(const SChannelDescriptor& d) {
  return std::string(d.name, strnlen(d.name, sizeof d.name));
}

// 0 gives "GPS", 1 to 8 give "GPS1" to "GPS8", and higher numbers give an empty name.
std::string GpsSourceName(uint16_t number) {
  if (number == 0) return "GPS";
  if (number <= 8) return "GPS" + std::to_string(number);
  return {};
}

// Gives null instead of throwing when there is no memory for the object itself, so callers check
// the result.
template <typename T>
std::unique_ptr<T> Make() {
  return std::unique_ptr<T>(new (std::nothrow) T());
}

// An ignored kind that holds stored samples (a layout once unreadable) gives them to a plain
// channel, so that a readable layout again goes on storing into them.
std::unique_ptr<CCanaleXRK> TakeForReuse(std::unique_ptr<CCanaleXRK> stored) {
  // Null, other kinds and ignored packets without samples come back unchanged.
  if (!dynamic_cast<CCanaleXRK_IgnoredPacket*>(stored.get()) || !stored->Parsed()) return stored;
  std::unique_ptr<CCanaleXRK> plain = Make<CCanaleXRK>();
  if (plain) plain->SetParsed(stored->ReleaseParsed());
  return plain;
}

}  // namespace

bool CParserVantor_2Gv4::HandleConfigurationTag(const uint8_t* payload, uint32_t length) {
  // The tags are sorted into lists before use, so their order in the block does not matter. Other
  // names are passed over.
  std::vector<SAtomTag> tags;
  DecodeAtomTags(payload, length, tags);
  std::vector<SAtomTag> chs, cde, ft1, acd, grp;
  for (const SAtomTag& tag : tags) {
    if (tag.name == "CHS")
      chs.push_back(tag);
    else if (tag.name == "CDE")
      cde.push_back(tag);
    else if (tag.name == "FT1")
      ft1.push_back(tag);
    else if (tag.name == "ACD")
      acd.push_back(tag);
    else if (tag.name == "GRP")
      grp.push_back(tag);
  }
  // On failure the channels made so far stay in the map, but definitions and converters of this
  // block are not applied.
  if (!GeneraMappeSCanale(chs)) return false;
  for (const SAtomTag& tag : cde) {
    // A short record is skipped. A longer one is accepted and its extra bytes are ignored.
    if (tag.payloadLength < sizeof(SChannelCde)) continue;
    if (CCanaleXRK* channel = FindChannel(ReadU16(tag.payload)))
      std::memcpy(&channel->cde, tag.payload, sizeof(SChannelCde));
  }
  for (const SAtomTag& tag : ft1) {
    if (tag.payloadLength < sizeof(SChannelFt1)) continue;
    if (CCanaleXRK* channel = FindChannel(ReadU16(tag.payload)))
      std::memcpy(&channel->ft1, tag.payload, sizeof(SChannelFt1));
  }
  // Both definition steps read sample sizes from channelMap_, so they need the finished channels.
  ParseArrayDefinitions(acd);
  ParseGroupDefinitions(grp);
  BuildConverters();
  return true;
}

// Works in two passes: descriptors are first gathered by id, then each one is skipped, kept, or
// made into a channel. One failure does not stop the others. It is counted, and the result is
// false at the end.
bool CParserVantor_2Gv4::GeneraMappeSCanale(const std::vector<SAtomTag>& descriptorTags) {
  // Emptied before channels are replaced below, and filled again by IndexChannels at the end.
  channelIndex_.clear();
  std::map<uint16_t, SChannelDescriptor> byId;
  for (const SAtomTag& tag : descriptorTags) {
    if (tag.payloadLength < sizeof(SChannelDescriptor)) continue;
    SChannelDescriptor d;
    std::memcpy(&d, tag.payload, sizeof d);
    // When an id occurs twice in the block, the last descriptor wins.
    byId[d.id] = d;
  }
  std::map<std::string, uint32_t> census;
  // Counts each descriptor of the block, also those skipped below, so a name can count as
  // duplicate although one of its bearers never becomes a channel.
  for (const auto& [id, d] : byId) ++census[DescriptorName(d)];

  uint32_t objectFailures = 0, objectsTaken = 0;
  uint32_t parsedFailures = 0, parsedMade = 0;
  uint32_t storeFailures = 0, storesUsable = 0;
  for (const auto& [id, d] : byId) {
    // This comes before the lookup, so a skipped descriptor leaves an earlier channel with the
    // same id untouched.
    if (d.sample_size == 0 || (d.acquired == 0 && d.raw != kNoRaw)) continue;
    std::unique_ptr<CCanaleXRK> reused;
    if (auto found = channelMap_.find(id); found != channelMap_.end()) {
      // An identical descriptor changes nothing: the channel keeps its samples, converter and
      // settings.
      if (std::memcmp(&found->second->descriptor, &d, sizeof d) == 0) continue;
      CFunzioni& catalogue = CFunzioni::Instance();
      // Old and new samples end up in one series, so they must share a unit. 0x10 and 0xA8010 both
      // answer km/h and may follow each other, while a change from 0x10 to 0x11, which answers C,
      // starts afresh.
      if (catalogue.GetDefaultUnit(found->second->descriptor.fp_code) == catalogue.GetDefaultUnit(d.fp_code))
        reused = TakeForReuse(std::move(found->second));
      // Needed before the emplace below, which would not replace an entry that is still there.
      channelMap_.erase(found);
    }
    const uint32_t code = d.fp_code;
    if (Quantity(code) == kPacketQuantity) {
      const uint32_t object = Object(code);
      const uint32_t position = Position(code);
      std::unique_ptr<CCanaleXRK> made;
      // A record kind whose sample is shorter than its record would be read past its end.
      if (object == 1 && position == 3 && d.sample_size >= kLapRecordV3Size) {
        made.reset(new (std::nothrow) CCanaleXRK_Lap_v3(*this));
      } else if (object == 1 && position == 2 && d.sample_size >= kLapRecordV2Size) {
        made.reset(new (std::nothrow) CCanaleXRK_Lap_v2(*this));
      } else if (object == 3 && position == 0) {
        // The source is created and given its rate even if the sample turns out too short for a
        // reader.
        IRkGpsTrace* source = GetOrCreateGpsSource(*this, GpsSourceName(d.id_in_device), 1, fileStart_);
        if (source) {
          // A period of 0 would divide by zero. 40000 microseconds give 25 samples per second.
          if (d.period_us != 0) {
            if (auto* samples = dynamic_cast<CGPSSamples*>(source))
              samples->SetSampleRate(1000000.0f / static_cast<float>(d.period_us));
          }
          if (d.sample_size >= kGpsFixBytes) made.reset(new (std::nothrow) CCanaleXRK_GPS(source));
        }
      } else if (object == 5) {
        made = Make<CCanaleXRK_TotalOdometer>();
      } else if (object == 6) {
        made = Make<CCanaleXRK_ResettableOdometer>();
      } else if (object == 10) {
        made = Make<CCanaleXRK_BestTime>();
      } else if (object == 11) {
        made = Make<CCanaleXRK_RollingTime>();
      } else if (object == 12) {
        made = Make<CCanaleXRK_PitLaneTime>();
      }
      // A specific kind takes precedence, and a reused channel is then dropped with its samples.
      // Unknown objects and records that are too short end up here.
      if (!made) made = reused ? std::move(reused) : Make<CCanaleXRK_IgnoredPacket>();
      reused.reset();
      if (!made) continue;
      made->descriptor = d;
      channelMap_.emplace(id, std::move(made));
      // Packet kinds skip the naming, storage and flag steps below.
      continue;
    }
    // A sample shorter than what its value conversion reads would be read past its end, and no
    // packet can carry a sample larger than the file: such a channel is read as an ignored packet
    // kind, which keeps its bytes in the packets of its groups and arrays.
    if (d.sample_size < ValueBytesRead(d.fmt) || d.sample_size > fileLength_) {
      std::unique_ptr<CCanaleXRK> ignored = Make<CCanaleXRK_IgnoredPacket>();
      if (!ignored) continue;
      // The samples stored under the earlier, readable layout stay the channel's.
      if (reused) ignored->SetParsed(reused->ReleaseParsed());
      reused.reset();
      ignored->descriptor = d;
      channelMap_.emplace(id, std::move(ignored));
      continue;
    }
    // A kept converter reads samples as the layout it was made for: one that would read past the
    // new sample, or read it as another data type, would give junk for every later value. The
    // channel keeps its samples and takes a converter for the new layout.
    if (reused && (d.sample_size < reused->ConverterReads() || d.fmt != reused->descriptor.fmt))
      reused->SetConverter(nullptr, 0);

    std::unique_ptr<CCanaleXRK> channel = reused ? std::move(reused) : Make<CCanaleXRK>();
    if (!channel) {
      // Each failure overwrites errorText_, so the text describes the last one, with the counts up
      // to then.
      ++objectFailures;
      WStrFormat(errorText_, u"Can't alloc memory for %d/%d converter(s)", objectFailures, objectsTaken);
      DEVICELIB_LOG(kLogModuleParsers, kLogError, kGenera, u"Can't alloc memory");
      continue;
    }
    ++objectsTaken;
    channel->descriptor = d;
    std::string name = DescriptorName(d);
    // The count of the original name is never lowered, so all its bearers are renamed: two
    // channels "RPM" become "RPM dup 1" and "RPM dup 2", and neither stays "RPM".
    if (census[name] > 1) {
      std::string renamed;
      for (uint32_t n = 1;; ++n) {
        renamed = name + " dup " + std::to_string(n);
        // Also steps over a name of this form that another descriptor in the block already has.
        if (census.find(renamed) == census.end()) break;
      }
      // Entered so that the next bearer of the same name moves on to the next number.
      census[renamed] = 1;
      DEVICELIB_LOG(kLogModuleParsers, kLogWarning, kGenera,
                    u"Duplicate found! Channel \"%hs\" hase been renamed into \"%hs\"", name.c_str(),
                    renamed.c_str());
      name = renamed;
    }
    // A reused channel brings its parsed channel along, and making a new one would lose the stored
    // samples.
    if (!channel->Parsed()) {
      std::unique_ptr<IRkChannel> parsed;
      // Coordinates need double: above 128 degrees neighbouring float values are about 0.000015
      // degrees apart, more than a metre on the ground.
      if (IsLatLonCode(code)) {
        parsed.reset(new (std::nothrow) CParsedChannel<double>(name, id, GetWorkFolder()));
      } else {
        parsed.reset(new (std::nothrow) CParsedChannel<float>(name, id, GetWorkFolder()));
      }
      if (!parsed) {
        ++parsedFailures;
        WStrFormat(errorText_, u"Can't alloc memory for %d/%d channel(s)", parsedFailures, parsedMade);
        DEVICELIB_LOG(kLogModuleParsers, kLogError, kGenera, u"Can't alloc memory");
        continue;
      }
      channel->SetParsed(std::move(parsed));
    }
    ++parsedMade;
    std::u16string storePath;
    // A channel whose store cannot be used is dropped here and never enters the map.
    if (!channel->Parsed()->CheckStore(&storePath)) {
      ++storeFailures;
      WStrFormat(errorText_, u"Can't use memory mapped file for %d/%d channel(s) - i.e. %s", storeFailures,
                 storesUsable, storePath.c_str());
      DEVICELIB_LOG(kLogModuleParsers, kLogError, kGenera, u"Can't alloc memory in channel");
      continue;
    }
    ++storesUsable;
    IRkChannel& parsed = *channel->Parsed();
    // The settings from here on are written to reused channels too, so they follow the new
    // descriptor.
    parsed.SetName(name);
    parsed.SetStepValues((d.flags & 0x200) != 0 || d.fmt == kFmtBitfield);
    parsed.SetDescriptorBit1((d.flags & 0x2) != 0);
    // The spare setters are called on the concrete sample type, so both types that can be made
    // above are tried.
    auto setSpare = [&parsed](uint8_t valid, uint32_t value) {
      if (auto* single = dynamic_cast<CParsedChannel<float>*>(&parsed)) {
        single->SetSpareFlag(valid);
        single->SetSpareWord(value);
      } else if (auto* twice = dynamic_cast<CParsedChannel<double>*>(&parsed)) {
        twice->SetSpareFlag(valid);
        twice->SetSpareWord(value);
      }
    };
    if (d.flags & 0x1) {
      setSpare(1, d.aux_value);
    } else if (parsed.GetSpareFlag()) {
      setSpare(0, d.aux_value);
    }
    if (d.fmt == kFmtBitfield) {
      parsed.SetDrkTypeFlag(1);
      parsed.SetDrkTypeFlag2(1);
    }
    if (d.flags & 0x400) parsed.SetDescriptorBit10(1);
    parsed.SetFunctionCode(d.fp_code);
    parsed.SetDataType(d.fmt);
    parsed.SetDescriptorFlags(d.flags);
    parsed.SetDescriptorWord(d.device_code);
    parsed.SetDescriptorValue(d.device_serial);
    parsed.SetReportIndex(d.id_in_device);
    parsed.SetReportType(d.channel_type);
    if (Quantity(code) == 16) parsed.SetSpeedFlag(1);
    // Code 0x1183 is such a case: 3 + 35 * 128 = 4483.
    if (Quantity(code) == 3 && Object(code) == 35) parsed.SetLateralAccFlag(1);
    parsed.SetSamplePeriod(d.period_us);
    // The map takes ownership, and just channels that passed each step above get here.
    channelMap_.emplace(id, std::move(channel));
  }
  IndexChannels();
  return objectFailures == 0 && parsedFailures == 0 && storeFailures == 0;
}

namespace {

// Members from count u16 indices at p; false when the record is malformed.
bool ReadMembers(const uint8_t* p, uint16_t count, const std::map<uint16_t, std::unique_ptr<CCanaleXRK>>& map,
                 SPacketGroup& group) {
  // The callers have already matched count against the payload length, so the reads stay inside
  // the record.
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t index = ReadU16(p + 2u * i);
    const auto found = map.find(index);
    // An unknown channel stays a member with size 0, which keeps the two lists parallel. Sizes 4
    // and 2 with one unknown between them give a total of 6.
    const uint32_t size = found == map.end() ? 0 : found->second->descriptor.sample_size;
    group.members.push_back(index);
    group.memberSizes.push_back(size);
    group.total += size;
  }
  return true;
}

}  // namespace

// A record is id, unit and count, two bytes each, then the member ids. Three members make 6 + 2 *
// 3 = 12 bytes, and another length or an empty list skips the record.
void CParserVantor_2Gv4::ParseArrayDefinitions(const std::vector<SAtomTag>& records) {
  for (const SAtomTag& tag : records) {
    if (tag.payloadLength < 6) continue;
    const uint16_t count = ReadU16(tag.payload + 4);
    if (count == 0 || tag.payloadLength != 6u + 2u * count) continue;
    SPacketGroup group;
    group.id = ReadU16(tag.payload);
    group.unit = ReadU16(tag.payload + 2);
    ReadMembers(tag.payload + 6, count, channelMap_, group);
    // emplace keeps an entry that exists, so the first definition of an id stays.
    arrayMap_.emplace(group.id, std::move(group));
  }
}

// Like the array records but without a unit: the count follows the id, and three members make 4 +
// 2 * 3 = 10 bytes.
void CParserVantor_2Gv4::ParseGroupDefinitions(const std::vector<SAtomTag>& records) {
  for (const SAtomTag& tag : records) {
    if (tag.payloadLength < 4) continue;
    const uint16_t count = ReadU16(tag.payload + 2);
    if (count == 0 || tag.payloadLength != 4u + 2u * count) continue;
    SPacketGroup group;
    group.id = ReadU16(tag.payload);
    ReadMembers(tag.payload + 4, count, channelMap_, group);
    // As with arrays, a repeated id does not replace the earlier group.
    groupMap_.emplace(group.id, std::move(group));
  }
}

void CParserVantor_2Gv4::BuildConverters() {
  if (channelMap_.empty()) return;
  // The catalogue works over this list and can hand out pointers into it, so the vector is
  // declared first and outlives it.
  std::vector<SChannelDescriptor> descriptors;
  descriptors.reserve(channelMap_.size());
  for (const auto& [id, channel] : channelMap_) descriptors.push_back(channel->descriptor);
  std::unique_ptr<IFunzioni> catalogue(CreateFunzioni(descriptors.data(), descriptors.size()));
  if (!catalogue) return;
  for (const auto& [id, channel] : channelMap_) {
    const SChannelDescriptor& d = channel->descriptor;
    std::u16string unit = catalogue->GetDefaultUnit(d.fp_code);
    // A channel that already has its own converter keeps it, along with the unit and decimals set
    // earlier.
    if (channel->HasOwnConverter()) continue;
    if (d.fmt == kFmtBitfield) {
      // The byte count is stored with the converter, so a later descriptor with a smaller sample
      // can be recognised in GeneraMappeSCanale.
      channel->SetConverter(std::make_unique<CConverterDRK>(&d, true), ValueBytesRead(d.fmt));
      continue;
    }
    // Where there is a parsed channel, the user's unit replaces the catalogue's default, and the
    // unit shown and the converter agree. Channels without one convert to the default.
    if (IRkChannel* parsed = channel->Parsed()) {
      CUserUnitsOfMeasureMgr& units = CUserUnitsOfMeasureMgr::Instance();
      std::u16string userUnit;
      units.GetUserUnit(userUnit, d.fp_code, std::u16string());
      unit = userUnit;
      parsed->SetUnitsWide(unit);
      // The decimals depend on the unit, so they are asked for after it is settled.
      parsed->SetDecimals(units.GetUserDecimals(d.fp_code, unit));
    }
    std::unique_ptr<IConverter> converter(catalogue->CreateConverter(d, d.fp_code, unit, true, 5, 0, 15));
    // A converter that is null or not valid is discarded, and the channel gets none here.
    if (converter && converter->IsValid()) channel->SetConverter(std::move(converter), ValueBytesRead(d.fmt));
  }
}
