#include "parsers/drk/profile/et_predictor.h"

#include <cstdio>
#include <sstream>

#include "foundation/fs/library_files.h"
#include "os/wide_files.h"

namespace {

// The quoted points of the default profile, in thousandths (index, distance ft, speed); the
// lines between them are interpolated linearly, which keeps both rising.
struct Anchor {
  int index;
  int64_t distance;
  int64_t speed;
};
constexpr Anchor kAnchors[] = {{0, 58750, 23604},    {1, 60536, 24025},    {2, 62293, 24272},
                               {50, 164885, 33841},  {100, 299925, 40245}, {150, 453217, 44786},
                               {200, 620283, 48106}, {210, 654976, 48575}, {211, 658475, 48669},
                               {212, 661963, 48768}};

int64_t Between(int64_t from, int64_t to, int step, int steps) {
  const int64_t span = (to - from) * step;
  return from + (span + steps / 2) / steps;
}

// Thousandths printed by hand, so that no locale can change the decimal point.
void PutThousandths(std::string& out, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(value / 1000),
                static_cast<long long>(value % 1000));
  out += text;
}

}  // namespace

std::u16string MakeEtpFileName(const std::u16string& folder, const std::u16string& name) {
  return folder + name + u".etp";
}

std::string DefaultEtProfileText() {
  const int64_t first = kAnchors[0].speed;
  const int64_t total = kAnchors[std::size(kAnchors) - 1].speed - first;
  std::string out;
  for (size_t a = 0; a + 1 < std::size(kAnchors); ++a) {
    const Anchor& from = kAnchors[a];
    const Anchor& to = kAnchors[a + 1];
    const int steps = to.index - from.index;
    for (int s = 0; s < steps || (a + 2 == std::size(kAnchors) && s == steps); ++s) {
      const int64_t distance = Between(from.distance, to.distance, s, steps);
      const int64_t speed = Between(from.speed, to.speed, s, steps);
      const int64_t rise = ((speed - first) * 1000 + total / 2) / total;
      out += std::to_string(from.index + s) + '\t';
      PutThousandths(out, distance);
      out += '\t';
      PutThousandths(out, speed);
      out += '\t';
      PutThousandths(out, rise);
      out += "\r\n";
    }
  }
  return out;
}

CEtPredictor::CEtPredictor(const std::u16string& folder) : etFolder(folder) {
  os::MakeFolder(etFolder);
  os::PathKind kind;
  if (os::StatPath(MakeEtpFileName(etFolder, u"Default"), &kind) != 0) WriteDefaultProfile();
}

void CEtPredictor::WriteDefaultProfile() const {
  // Only where no entry of that name exists: a link, even one to nothing, stays as it is.
  WriteFileWhole(MakeEtpFileName(etFolder, u"Default"), DefaultEtProfileText(), true);
}

namespace {

// The profile points of the file, or nothing when it cannot be read.
// A profile holds a few hundred short lines; a longer file is no profile.
constexpr uint64_t kLargestProfileFile = uint64_t{1} << 20;

std::vector<EtPoint> ReadProfileFile(const std::u16string& path) {
  std::vector<EtPoint> points;
  std::string text;
  if (ReadLibraryFile(path, kLargestProfileFile, text) != LibraryFileRead::kRead) return points;
  std::istringstream file(text);
  for (std::string line; std::getline(file, line);) {
    int index = 0;
    EtPoint point;
    if (std::sscanf(line.c_str(), "%d\t%f\t%f\t%f", &index, &point.distance, &point.speed, &point.rise) == 4)
      points.push_back(point);
  }
  return points;
}

constexpr size_t kLeastProfilePoints = 20;

}  // namespace

bool CEtPredictor::LoadProfile(const std::u16string& name) {
  profile = ReadProfileFile(MakeEtpFileName(etFolder, name));
  if (profile.size() < kLeastProfilePoints) profile = ReadProfileFile(MakeEtpFileName(etFolder, u"Default"));
  if (profile.size() >= kLeastProfilePoints) return true;
  profile.clear();
  return false;
}

void CEtPredictor::FitProfile() {
  if (profile.empty()) return;
  const int64_t n = static_cast<int64_t>(samples.size());
  const int64_t points = static_cast<int64_t>(profile.size());
  const int32_t i0 = sampleStart, i1 = sampleSecond, pr = profileReference;
  if (i0 < 0 || i0 >= n || i1 < 0 || i1 >= n || pr < 0 || pr >= points) return;
  const float reference = profile[pr].rise;
  if (reference == 0) return;
  if (predicted.size() < samples.size()) predicted.resize(samples.size());

  const float k = (samples[i1].speed - samples[i0].speed) / reference;
  float excess = 0;
  for (int64_t i = i0; i < n; ++i) {
    const float d = samples[i].distance;
    if (profileStart < 0 || profileStart >= points) break;
    int64_t j = profileStart;
    while (j < points && !(profile[j].distance > d)) ++j;
    if (j == points) break;
    // A sample below the first point, or two points at one distance, cannot be interpolated.
    if (j == 0 || !(profile[j].distance > profile[j - 1].distance)) continue;
    const EtPoint& lo = profile[j - 1];
    const EtPoint& hi = profile[j];
    EtPoint& q = predicted[i];
    q.rise = (d - lo.distance) * (hi.rise - lo.rise) / (hi.distance - lo.distance) + lo.rise;
    q.speed = k * q.rise + samples[i0].speed + excess;
    if (i > i1 && samples[i].speed > q.speed) excess += samples[i].speed - q.speed;
  }
  predicted[i0].distance = samples[i0].distance;
  for (int64_t i = i0 + 1; i < n; ++i) {
    const EtPoint& m0 = samples[i - 1];
    predicted[i].distance = m0.speed > 0
                                ? (samples[i].distance - m0.distance) / m0.speed * predicted[i - 1].speed +
                                      predicted[i - 1].distance
                                : 0;
  }
}
