/*
 * Prepares everything a parser needs for one file and makes the parser that suits its type. A work
 * folder is created first; a compressed file is then inflated into it and read as a tagged file,
 * while other types are read in place. The caller gets the parser, and through the set-up the work
 * folder and a failure text. A null parser with an empty text means that there is no specific
 * reason to show.
 */
#include "api/parser_factory.h"

#include "api/debug_tags.h"
#include "api/file_types.h"
#include "api/work_folder.h"
#include "api/zlib_inflate.h"
#include "core/parser/parser.h"
#include "foundation/datetime/date_time.h"
#include "foundation/fs/app_folders.h"
#include "foundation/settings/converter_options.h"
#include "foundation/text/encoding.h"
#include "parsers/registry/registry.h"

namespace {

#ifdef DEVICELIB_TEST_SEAMS
// One more than the unknown type's number, so that this type has a slot as well.
constexpr int kMakerSlots = kFileTypeUnknown + 1;
ParserMaker testMakers[kMakerSlots] = {};
#endif

// In builds with test seams a maker set by a test goes before the built-in one.
ParserMaker MakerFor(int fileType) {
#ifdef DEVICELIB_TEST_SEAMS
  if (fileType >= 0 && fileType < kMakerSlots && testMakers[fileType]) return testMakers[fileType];
#endif
  return BuiltInParserMaker(fileType);
}

// The inflated copy's name: the compressed file's name with the tagged extension.
std::u16string InflatedFileName(const std::u16string& path) {
  // A path with any '/' is split there only, so backslashes in it count as part of the name.
  // "/logs/a\b.xrz" gives "a\b", whose backslash becomes '_' below, and the result is "a_b.xrk".
  const char16_t separator = path.find(u'/') != std::u16string::npos ? u'/' : u'\\';
  const size_t slash = path.rfind(separator);
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  for (char16_t& c : name) {
    // The name is appended to the work folder's path, so a separator left in it would point into
    // another folder.
    if (c == u'\\' || c == u'/') c = u'_';
  }
  // Reached by a name that is only an extension: "/logs/.xrz" becomes "inflated.xrk".
  if (name.empty()) name = u"inflated";
  return name + u".xrk";
}

std::u16string InflationFailureText(int result, uint64_t limitApplied) {
  if (result == kInflateNotARegularFile) return u"The file is not a regular file";
  // Other failures get no text, and OpenFile then answers its no-parser code instead of the
  // failed-open one.
  if (result != kInflateTooLarge) return {};
  // A limit below the general one means that the free space was the tighter bound, so the text
  // names that cause.
  if (limitApplied < InflationLimit()) {
    return u"The compressed file inflates to more than the free space of the temp folder (" +
           Utf8ToWStr(std::to_string(limitApplied)) + u" bytes)";
  }
  if (limitApplied == kMaxInflatedSize) return u"The compressed file inflates to more than 4 GiB";
  return u"The compressed file inflates to more than " + Utf8ToWStr(std::to_string(limitApplied)) + u" bytes";
}

DebugTagMap DebugTagsFromOptions() {
  const ConverterOptions& options = ConverterOptions::Instance();
  return BuildDebugTagMap(options.ExtractXlog(), options.Lines());
}

}  // namespace

#ifdef DEVICELIB_TEST_SEAMS
void SetParserMakerForTesting(int fileType, ParserMaker maker) {
  if (fileType >= 0 && fileType < kMakerSlots) testMakers[fileType] = maker;
}
#endif

std::unique_ptr<IRkParser> ParserFactory(IGestInfoWIP& sink, const std::u16string& path,
                                         const std::u16string& tempFolder, ParserSetUp& setUp) {
  // The application's folder tree is made only when the given temp folder cannot serve.
  const bool usable = !tempFolder.empty() && (tempFolder.back() == u'/' || tempFolder.back() == u'\\');
  const std::u16string fallback = usable ? std::u16string() : CAppFolders::Instance().GetTempFolder();
  setUp.workFolder = WorkFolder::Create(BuildWorkFolderPath(path, tempFolder, fallback, GetUtcTimeStamp()));
  // Must be empty unless this call fails with a reason, because the caller tells the two kinds of
  // null result apart by it.
  setUp.failure.clear();
  const std::u16string& workFolder = setUp.workFolder.Path();
  const int type = GetFileTypeFromExtension(path);

  if (!IsOpenableFileType(type)) return nullptr;

  // Both path fields start as the opened file. For a compressed file only pathToParse changes, so
  // the request still carries the original path.
  ParserRequest request{sink, workFolder, path, path, {}};
  // A compressed file is one stream holding a tagged file: the tagged reader reads it inflated.
  const int readerType = type == kFileTypeCompressed ? kFileTypeTagged : type;
  if (type == kFileTypeCompressed) {
    // Inflated into the work folder: a file of the user next to the compressed one is never
    // replaced.
    request.pathToParse = workFolder + InflatedFileName(path);
    uint64_t limitApplied = 0;
    const int inflated = ILz77::DecodeFile(path, request.pathToParse, &limitApplied);
    if (inflated != kInflated) {
      setUp.failure = InflationFailureText(inflated, limitApplied);
      return nullptr;
    }
  }
  ParserMaker maker = MakerFor(readerType);
  if (!maker) return nullptr;
  // Tested on the reader's type, not the file's, so an inflated file gets its debug tags too.
  if (readerType == kFileTypeTagged) request.debugTags = DebugTagsFromOptions();
  std::unique_ptr<IRkParser> parser = maker(request);
  // The inflated copy is handed to the parser as its temp file. Only a CParser can take it;
  // another kind is returned as it is, and OpenFile refuses it.
  if (parser && type == kFileTypeCompressed) {
    if (auto* base = dynamic_cast<CParser*>(parser.get())) base->AddTempFile(request.pathToParse);
  }
  return parser;
}
