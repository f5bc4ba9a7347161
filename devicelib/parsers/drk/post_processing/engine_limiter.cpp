// The engine-limiter evaluation of one run: the logger's section of "FMI-limiter.txt", the
// count over the limit, and the run's block in "FMI-output.txt".
#include <string>
#include <string_view>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/post_processing/limiter_evaluation.h"
#include "parsers/drk/post_processing/output_text.h"
#include "parsers/drk/post_processing/post_processing.h"
#include "parsers/drk/post_processing/settings_files.h"

namespace drk_post {

namespace {

// The empty first element ends whatever line the file stopped on, so "{" stands alone on its line
// as FindSections needs. "id=" is the three characters that LoadFmiLimiterSettings skips before it
// compares the logger id.
std::string TemplateSection(uint32_t loggerId) {
  std::string text;
  for (const std::string& line :
       {std::string(), std::string("{"), "id=" + std::to_string(loggerId),
        std::string("comment=Commento personalizzabile"), std::string("limiter=13000"),
        std::string("pts_number=4"), std::string("threshold=2000"), std::string("}"), std::string()}) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

}  // namespace

bool ComputeFmiLimiter(CDRK& file, const RunWindow& run, int32_t limiterIndex) {
  const uint32_t loggerId = LoggerIdOf(file);
  const std::u16string settingsPath = LibraryFile(file, kLimiterSettingsFile);
  // Every block goes to the end of what earlier runs, computations and loads left.
  const std::u16string outputPath = LibraryOutputFile(file, kLimiterOutputFile);
  // Opens and closes the file on each call, so a branch gathers its block and passes it in one
  // piece: a failed write then cuts off that whole block.
  const auto output = [&outputPath](std::string_view text) { AppendToFile(outputPath, text); };
  const std::string runLine = RunLine(run.number, file.GetFilePath());
  FmiLimiterSettings settings;
  // Settings are read anew for each run. Once the template is written, the next run of the same
  // computation finds it and counts with limit 13000, 4 points and threshold 2000, while this run
  // leaves just its run line.
  if (LoadFmiLimiterSettings(settingsPath, loggerId, settings) == kNoSectionForKey) {
    // Also when the file is missing: the template then makes it, and with it the trigger.
    AppendToFile(settingsPath, TemplateSection(loggerId));
    output(runLine + std::string(kLineEnd));
    return true;
  }
  const int32_t engine = FindMeasure(file, "Engine");
  if (engine < 0) {
    output(runLine + "\tCan't find any 'Engine' channel" + std::string(kLineEnd) + std::string(kLineEnd));
    return false;
  }
  // Has to come before CountOverLimiter, which takes ring positions modulo this number:
  // "pts_number=0" would divide by zero there. The message counts as a finished block, hence true.
  if (settings.ptsNumber < 3) {
    std::string text = runLine;
    text += "\tBad 'pts_number' value (" + std::to_string(settings.ptsNumber) + ") for logger id " +
            std::to_string(loggerId) +
            ", please edit file FMI-limiter.txt and add a section with correct values ";
    for (const char* part : {"{", "pts_number=4", "}"}) {
      text += kLineEnd;
      text += part;
    }
    text += kLineEnd;
    text += kLineEnd;
    text += kLineEnd;
    output(text);
    return true;
  }
  // Also stores the running seconds in the limiter measure's samples. No value comes back for a
  // window above 1048576 points or one that memory cannot hold.
  const std::optional<float> seconds = CountOverLimiter(SeriesOf(file, engine), SeriesOf(file, limiterIndex),
                                                        run.startMs, run.durationMs, settings);
  if (!seconds) {
    output(runLine + std::string(kLineEnd) + "\tCan't alloc mem");
    return true;
  }
  // The run line ends itself, so the result starts on a new line, as in "1.24 seconds over limiter
  // for logger id 123: with limiter 13000, pts_number 4 and threshold 2000".
  std::string text = runLine;
  text += '\t' + FloatText(*seconds) + " seconds over limiter for logger id " + std::to_string(loggerId) +
          ": with limiter " + FloatText(settings.limiter) + ", pts_number " +
          std::to_string(settings.ptsNumber) + " and threshold " + FloatText(settings.threshold);
  text += kLineEnd;
  text += kLineEnd;
  output(text);
  return true;
}

}  // namespace drk_post
