/*
 * Condenses a map of sample intervals and their counts into a millisecond histogram and into a
 * text block for a report. The text writer first sums the counts, and that total is the base of
 * the shares, the mean and the closing line. Without intervals it writes a single header line and
 * goes straight to the closing check. Both ways out put the stream's flags and precision back.
 */
#include "core/channels/channel_statistics.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

void IntervalHistogramByMilliseconds(const std::map<uint64_t, uint64_t>& intervals,
                                     std::map<std::string, int32_t>& out) {
  out.clear();
  for (const auto& [interval, count] : intervals) {
    const int32_t milliseconds = static_cast<int32_t>(static_cast<uint32_t>(interval)) / 1000;
    // Intervals of 1000 and 1999 both give the key "1"; emplace does not overwrite, and the map
    // ascends, so the count of 1000 stays.
    out.emplace(std::to_string(milliseconds), static_cast<int32_t>(static_cast<uint32_t>(count)));
  }
}

namespace {

void WriteClosingCheck(std::ostream& out, const SamplingReport& report, uint64_t recorded) {
  if (report.period != 0) {
    // A span of 1000000 us at a period of 10000 us expects 100; with 90 recorded the share is (90
    // - 100) * 100 / 100 + 100 = 90%.
    const uint64_t expected = (report.lastTime - report.firstTime) / report.period;
    if (expected > 1) {
      const double share = (static_cast<double>(recorded) - static_cast<double>(expected)) * 100.0 /
                               static_cast<double>(expected) +
                           100.0;
      if (recorded > expected)
        out << "OVERSAMPLING - Recorded " << share << "% of expected samples - ";
      else if (recorded < expected)
        out << "UNDERSAMPLING - Recorded " << share << "% of expected samples - ";
      out << "Stored vs Expected Samples : " << recorded << "/" << expected;
    }
  }
  out << std::endl;
}

}  // namespace

void WriteSamplingStatistics(std::ostream& out, const SamplingReport& report) {
  static const std::map<uint64_t, uint64_t> kNone;
  const std::map<uint64_t, uint64_t>& intervals = report.intervals ? *report.intervals : kNone;
  const std::ios_base::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  out.flags(std::ios_base::dec);
  out.precision(6);

  uint64_t recorded = 0;
  for (const auto& entry : intervals) recorded += entry.second;

  if (intervals.empty()) {
    out << report.name << " - Type: " << report.type << " - Index: " << report.index
        << " - Period (ms): " << report.period / 1000 << std::endl;
    WriteClosingCheck(out, report, recorded);
    out.flags(flags);
    out.precision(precision);
    return;
  }

  // In milliseconds a period below 1000 us would print as 0, so such channels are reported in
  // microseconds.
  const bool micro = report.period >= 1 && report.period <= 999;
  const uint64_t unit = micro ? 1 : 1000;
  const char* unitText = micro ? "us" : "ms";

  out << std::endl;
  out << " ***** " << report.name << " - Type: " << report.type << " - Index: " << report.index
      << " - First Timestamp: " << report.firstTime / 1000 << " - Last Timestamp: " << report.lastTime / 1000
      << std::endl;

  if (micro)
    out << "Period (us): " << report.period;
  else
    out << "Period (ms): " << report.period / 1000;
  out << " - Correct Sampling Period: ";
  // Only intervals equal to the period to the microsecond count as correct; the percentage is a
  // whole-number division, so 2 of 3 prints 66.
  const auto matching = intervals.find(report.period);
  if (matching != intervals.end() && recorded > 0)
    out << matching->second * 100 / recorded << " % [ " << matching->second << " out of " << recorded
        << " ] ";
  else
    out << " 0 % - total samples: " << recorded;
  out << std::endl;

  // Weighted by count: 10000 us three times and 14000 us once give a mean of 11000 and a deviation
  // of sqrt(124000000 - 121000000), about 1732, printed as 11 and 1.73205 ms.
  double sum = 0.0, sumOfSquares = 0.0;
  for (const auto& [interval, count] : intervals) {
    sum += static_cast<double>(interval * count);
    sumOfSquares += static_cast<double>(interval * interval * count);
  }
  const double mean = sum / static_cast<double>(recorded);
  const double deviation = std::sqrt(sumOfSquares / static_cast<double>(recorded) - mean * mean);
  out << "Sampling Interval Average: " << mean / static_cast<double>(unit) << std::endl;
  out << "Sampling Interval Std Dev: " << deviation / static_cast<double>(unit) << std::endl;

  // Both row labels are 18 characters long, so the nine-wide columns line up.
  std::ostringstream table;
  table << "Sampling Interval:";
  for (const auto& entry : intervals) table << std::setw(9) << entry.first / unit;
  table << "\n"
        << "Number of Samples:";
  for (const auto& entry : intervals) table << std::setw(9) << entry.second;
  table << "\n";
  out << table.str();

  if (intervals.size() > 3) {
    std::vector<std::pair<uint64_t, uint64_t>> ranked(intervals.begin(), intervals.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      // The most frequent come first; of equally frequent intervals the longer one wins.
      return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    ranked.resize(3);
    uint64_t topCount = 0;
    for (const auto& entry : ranked) topCount += entry.second;
    const double share = static_cast<double>(topCount) / static_cast<double>(recorded) * 100.0;
    // The initializer-list form of minmax returns values, not references. Less frequent intervals
    // may lie between the two bounds without being part of the share.
    const auto [lowest, highest] = std::minmax({ranked[0].first, ranked[1].first, ranked[2].first});
    out << share << "% of sampling intervals fall between " << lowest / unit << "[" << unitText << "]  and "
        << highest / unit << "[" << unitText << "] " << std::endl;
  }

  WriteClosingCheck(out, report, recorded);
  out.flags(flags);
  out.precision(precision);
}
