/*
 * Joins the line and its line feed in one string, so that a single fwrite suffices.
 */
#include "fof_parser/diagnostics.h"

#include <cstdio>
#include <string>

namespace pacewise::fof {

void diagnostic_line(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace pacewise::fof
