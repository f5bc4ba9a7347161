// Payloads of requested tags, copied into files beside the opened file.
#include <cstdio>
#include <fstream>

#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "os/native_paths.h"
#include "parsers/tagged/tagged_parser.h"

void CParserVantor_2Gv4::SetDebugTags(const std::map<std::string, std::string>& requests) {
  debugTags_.clear();
  for (const auto& [name, suffix] : requests) debugTags_[name] = DebugTagRequest{suffix, {}};
}

void CParserVantor_2Gv4::CollectDebugTag(const SAtomTag& tag) {
  const auto found = debugTags_.find(tag.name);
  if (found == debugTags_.end()) return;
  std::vector<uint8_t>& bytes = found->second.bytes;
  bytes.insert(bytes.end(), tag.payload, tag.payload + tag.payloadLength);
}

void CParserVantor_2Gv4::SalvaTagDiDebugSePresenti() {
  for (const auto& [name, request] : debugTags_) {
    if (request.bytes.empty()) continue;
    const std::u16string path = originalPath_ + Utf8ToWStr(request.suffix);
    std::string native;
    std::ofstream out;
    // The opened file's own bytes: its name need not be UTF-8.
    if (os::NativePath(path, &native)) out.open(native, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
      DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::SalvaTagDiDebugSePresenti",
                    u"Can't open output stream for tag %s into file %s", Utf8ToWStr(name).c_str(),
                    path.c_str());
      continue;
    }
    out.write(reinterpret_cast<const char*>(request.bytes.data()),
              static_cast<std::streamsize>(request.bytes.size()));
    out.close();
    if (out.fail()) {
      // A cut copy would pass for the tag's payloads: none is left.
      DEVICELIB_LOG(kLogModuleParsers, kLogError, "CParserVantor_2Gv4::SalvaTagDiDebugSePresenti",
                    u"Can't write tag %s into file %s", Utf8ToWStr(name).c_str(), path.c_str());
      std::remove(native.c_str());
    }
  }
}
