#pragma once
// Runs an outside program with the given text on its standard input and answers its output.
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

inline std::string RunTool(const std::string& command, const std::string& input = "") {
  const pacewise::testing::TempFolder folder("gps-tool");
  const std::string inputPath = folder.file("input");
  pacewise::testing::write_file(inputPath, input);
  const std::string line = command + " < " + inputPath;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  if (status != 0) throw std::runtime_error(command + " failed");
  return output;
}

// Every line of the output as its numbers.
inline std::vector<std::vector<double>> NumbersByLine(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> numbers;
    for (double v; fields >> v;) numbers.push_back(v);
    if (!numbers.empty()) lines.push_back(numbers);
  }
  return lines;
}
