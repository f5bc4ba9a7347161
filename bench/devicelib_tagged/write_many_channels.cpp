// Writes a tagged logger file of many channels with few samples each, as a damaged or odd
// file may declare: what a channel costs whatever its samples. Usage:
// write_many_channels <path> <channels> <samples per channel>.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <path> <channels> <samples per channel>\n", argv[0]);
    return 2;
  }
  const unsigned long channels = std::strtoul(argv[2], nullptr, 10);
  const unsigned long samples = std::strtoul(argv[3], nullptr, 10);
  if (channels == 0 || channels > 65535 || samples == 0 || samples > 65535) {
    std::fprintf(stderr, "channels and samples from 1 to 65535\n");
    return 2;
  }
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("06/14/2026", "10:00:00");
  ConfigurationBuilder cnf;
  for (unsigned long i = 1; i <= channels; ++i) {
    Channel c;
    c.id = static_cast<uint16_t>(i);
    // The first under a name the desktop import takes as its reference channel.
    c.name = i == 1 ? std::string("RPM") : "C" + std::to_string(i);
    c.fpCode = 1;
    c.periodUs = 10000;
    cnf.Add(c);
  }
  file.Configuration(cnf);
  std::vector<float> values(samples);
  for (unsigned long k = 0; k < samples; ++k) values[k] = static_cast<float>(k);
  for (unsigned long i = 1; i <= channels; ++i)
    file.Raw(
        MultiSamplePacket(1000, static_cast<uint16_t>(i), static_cast<uint16_t>(samples), Samples(values)));
  const Bytes bytes = file.TakeBytes();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) return 1;
  std::printf("%zu bytes\n", bytes.size());
  return 0;
}
