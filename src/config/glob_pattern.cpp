#include "config/glob_pattern.h"

#include <algorithm>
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

// One pass per pattern component over the set of path positions reached so far, so the time
// is the product of the two lengths however many "**" the pattern holds (trying every split of
// each "**" in turn grew exponentially with their number).
bool match_components(const std::vector<std::string_view>& pattern,
                      const std::vector<std::string_view>& path) {
  std::vector<char> reached(path.size() + 1, 0), next(path.size() + 1, 0);
  reached[0] = 1;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    std::fill(next.begin(), next.end(), 0);
    if (pattern[p] == "**") {
      if (p + 1 == pattern.size()) {
        // A final "**" stands for at least one component.
        for (std::size_t q = 0; q < path.size(); ++q)
          if (reached[q]) return true;
        return false;
      }
      char any = 0;
      for (std::size_t q = 0; q <= path.size(); ++q) next[q] = any = char(any | reached[q]);
    } else {
      for (std::size_t q = 0; q < path.size(); ++q)
        if (reached[q] && wildcard_match(pattern[p], path[q])) next[q + 1] = 1;
    }
    reached.swap(next);
  }
  return reached[path.size()] != 0;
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
  return match_components(split_components(pattern), split_components(path));
}

}  // namespace pacewise::config
