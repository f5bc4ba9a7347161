#include "config/glob_pattern.h"

#include <vector>

namespace pacewise::config {

namespace {

char fold(char c, bool ignore_case) {
  return (ignore_case && c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool match_components(const std::vector<std::string_view>& pattern, std::size_t p,
                      const std::vector<std::string_view>& path, std::size_t q) {
  while (p < pattern.size()) {
    if (pattern[p] == "**") {
      bool last = p + 1 == pattern.size();
      if (last) return q < path.size();
      for (std::size_t skip = q; skip <= path.size(); ++skip) {
        if (match_components(pattern, p + 1, path, skip)) return true;
      }
      return false;
    }
    if (q >= path.size() || !wildcard_match(pattern[p], path[q])) return false;
    ++p;
    ++q;
  }
  return q == path.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text, bool ignore_case) {
  // Iterative matcher with one back-tracking point: linear in practice, no recursion.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || fold(pattern[p], ignore_case) == fold(text[t], ignore_case))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool path_pattern_match(std::string_view pattern, std::string_view path) {
  // Both must be absolute in the same way: a POSIX pattern never matches a drive path.
  bool pattern_rooted = !pattern.empty() && pattern.front() == '/';
  bool path_rooted = !path.empty() && path.front() == '/';
  if (pattern_rooted != path_rooted) return false;
  return match_components(split_components(pattern), 0, split_components(path), 0);
}

}  // namespace pacewise::config
