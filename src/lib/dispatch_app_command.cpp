#include "lib/dispatch_app_command.h"

#include <string>
#include <string_view>

#include "common/async_runtime.h"
#include "fof_parser/parse_fof_file.h"
#include "lib/media/avi_conversion.h"
#include "video_server/video_server.h"

namespace pacewise {

namespace {

constexpr std::string_view kParseFofFile = "parse_fof_file";               // 14
constexpr std::string_view kIsFofSupported = "is_fof_supported";           // 16
constexpr std::string_view kConvertAviToMp4 = "convert_avi_to_mp4";        // 18
constexpr std::string_view kGetVideoStreamPort = "get_video_stream_port";  // 21
// The held record of a parse (parse_fof_file with "holdRecord"): its cancel and its release.
constexpr std::string_view kCancelFofImport = "cancel_fof_import";          // 17
constexpr std::string_view kReleaseParsedRecord = "release_parsed_record";  // 21

static_assert(kParseFofFile.size() == 14 && kIsFofSupported.size() == 16 && kConvertAviToMp4.size() == 18 &&
              kGetVideoStreamPort.size() == 21 && kCancelFofImport.size() == 17 &&
              kReleaseParsedRecord.size() == 21);

}  // namespace

bool dispatch_app_command(CommandCall call) {
  const std::string_view name = call.name;
  switch (name.size()) {
    case kParseFofFile.size():
      if (name != kParseFofFile) return false;
      AsyncRuntime::instance().spawn(
          [call = std::move(call)]() mutable { fof::parse_fof_file_command(std::move(call)); });
      return true;
    case kIsFofSupported.size():
      if (name != kIsFofSupported) return false;
      call.reply.resolve("true");
      return true;
    case kConvertAviToMp4.size():
      if (name != kConvertAviToMp4) return false;
      AsyncRuntime::instance().spawn(
          [call = std::move(call)]() mutable { convert_avi_to_mp4_command(std::move(call)); });
      return true;
    case kCancelFofImport.size():
      if (name != kCancelFofImport) return false;
      fof::cancel_fof_import_command(std::move(call));
      return true;
    case kGetVideoStreamPort.size():
      if (name == kReleaseParsedRecord) {
        fof::release_parsed_record_command(std::move(call));
        return true;
      }
      if (name != kGetVideoStreamPort) return false;
      call.reply.resolve(std::to_string(video_stream_port()));
      return true;
    default:
      return false;
  }
}

}  // namespace pacewise
