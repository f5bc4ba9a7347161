#pragma once
// The elapsed-time prediction's profile side: the "Default" profile written into the ET folder
// when it is missing, and the fit of a profile's rise to the measured start of a run.
#include <cstdint>
#include <string>
#include <vector>

// A profile point (distance ft, speed, rise) or a measured sample (distance, speed, third value).
struct EtPoint {
  float distance = 0;
  float speed = 0;
  float rise = 0;
};

std::u16string MakeEtpFileName(const std::u16string& folder, const std::u16string& name);

// The 213 lines of the default profile, each ending in CR LF.
std::string DefaultEtProfileText();

class CEtPredictor {
 public:
  // Creates the folder (ending with a separator) and writes the default profile only when it
  // is missing, so an edited one is kept.
  explicit CEtPredictor(const std::u16string& etFolder);

  void WriteDefaultProfile() const;
  // Reads the named profile of the ET folder, or else the default one, into profile: lines of
  // "%d\t%f\t%f\t%f", others skipped. False (and no points) with fewer than 20 lines read.
  bool LoadProfile(const std::u16string& name);
  // Fills predicted from the profile and the samples. Indices outside their lists or a zero
  // reference rise make no prediction; a sample the profile cannot bracket is skipped.
  void FitProfile();

  std::u16string etFolder;
  std::vector<EtPoint> profile;
  int32_t profileStart = -1;
  int32_t profileReference = -1;
  std::vector<EtPoint> samples;
  int32_t sampleStart = 0;
  int32_t sampleSecond = 0;
  std::vector<EtPoint> predicted;
};
