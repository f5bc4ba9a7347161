#pragma once
// FakeFfmpeg: a stand-in for the ffmpeg program (a shell script named "ffmpeg" in a test
// folder) whose probe and conversion outcomes a test chooses. It records every call, one
// line each, in a calls file. The real ffmpeg is used by the conversion tests that check
// the video itself.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pacewise::testing {

struct FakeFfmpegBehaviour {
  std::string working_encoder;  // the one probe candidate that succeeds; empty: none
  double probe_seconds = 0;     // how long each probe run takes
  double convert_seconds = 0;   // how long a conversion takes
  int convert_exit_code = 0;    // 0 writes the output file
  int error_lines = 0;          // lines written to standard error by a failing conversion
  std::string error_text;       // written to standard error verbatim (printf %b escapes)
  std::string also_create_mp4;  // while converting: "file" or "folder" appears at the MP4 path

  FakeFfmpegBehaviour& works_with(std::string encoder) {
    working_encoder = std::move(encoder);
    return *this;
  }
  FakeFfmpegBehaviour& probes_take(double seconds) {
    probe_seconds = seconds;
    return *this;
  }
  FakeFfmpegBehaviour& converts_in(double seconds) {
    convert_seconds = seconds;
    return *this;
  }
  FakeFfmpegBehaviour& fails(int exit_code, int lines, std::string text = "") {
    convert_exit_code = exit_code;
    error_lines = lines;
    error_text = std::move(text);
    return *this;
  }
  FakeFfmpegBehaviour& creates_mp4_meanwhile(std::string kind) {
    also_create_mp4 = std::move(kind);
    return *this;
  }
};

class FakeFfmpeg {
 public:
  FakeFfmpeg(const std::filesystem::path& folder, const FakeFfmpegBehaviour& b)
      : program_((folder / "ffmpeg").string()), calls_((folder / "ffmpeg-calls.txt").string()) {
    std::ofstream s(program_);
    s << "#!/bin/bash\n"
      << "calls='" << calls_ << "'\n"
      << "out=\"${@: -1}\"\n"
      << "if [ \"$2\" = lavfi ]; then\n"
      << "  echo \"probe $8\" >> \"$calls\"\n"
      << "  sleep " << b.probe_seconds << "\n"
      << "  [ \"$8\" = '" << b.working_encoder << "' ] && exit 0\n"
      << "  echo 'probe failed' >&2; exit 1\n"
      << "fi\n"
      << "echo \"start $2\" >> \"$calls\"\n"
      << "echo \"convert $*\" >> \"$calls\"\n"
      << "read -t 0.1 line && echo 'stdin was not empty' >> \"$calls\"\n"
      << "echo partial > \"$out\"\n"
      << "sleep " << b.convert_seconds << "\n"
      << "mp4=\"${out%.tmp}\"\n";
    if (b.also_create_mp4 == "file") s << "echo other > \"$mp4\"\n";
    if (b.also_create_mp4 == "folder") s << "mkdir -p \"$mp4/inside\"\n";
    s << "echo \"end $2\" >> \"$calls\"\n";
    if (b.convert_exit_code == 0) {
      s << "echo converted > \"$out\"\nexit 0\n";
    } else {
      s << "for i in $(seq 1 " << b.error_lines << "); do echo \"ffmpeg line $i\" >&2; done\n"
        << "printf '%b' '" << b.error_text << "' >&2\n"
        << "exit " << b.convert_exit_code << "\n";
    }
    s.close();
    ::chmod(program_.c_str(), 0755);
  }

  const std::string& program() const { return program_; }

  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream in(calls_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> calls_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& c : calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

 private:
  std::string program_;
  std::string calls_;
};

}  // namespace pacewise::testing
