#pragma once
// Stateless file-system operations on wide paths.
#include <cstdint>
#include <string>
#include <vector>

class IFileSystem {
 public:
  // Path states of get_file_state.
  static constexpr int32_t kRegularFile = 0;
  static constexpr int32_t kFolder = 1;
  static constexpr int32_t kOther = 2;     // empty path, or neither file nor folder
  static constexpr int32_t kNotFound = 3;  // or the status query failed

  static int32_t get_file_state(const std::u16string& path);
  static bool IsFile(const std::u16string& path);
  static bool IsFolder(const std::u16string& path);  // trailing separators are ignored
  // Creates the missing folders of path from the deepest existing one down: 0 when they all
  // exist afterwards, 1 when one cannot be made (those made stay), 2 for an empty path or one
  // whose first folder is missing and cannot be reached. With namesFolder clear the last
  // component is a file name and is not created.
  static int32_t CreateFolderTree(const std::u16string& path, bool namesFolder);
  // Creates each folder of the path in turn (the last component too when includeLast).
  static int32_t CreatePathFolders(const std::u16string& path, bool includeLast);
  static bool RemoveFile(const std::u16string& path);
  // False unless source is a regular file; never replaces an existing target.
  static bool RenameFile(const std::u16string& source, const std::u16string& target);
  // The file's lines split at LF, a CR before the LF dropped. A file that ends with a line
  // break gives a last empty line, an empty file one empty line. False when it cannot be opened.
  static bool LeggiFileAsTextLines(const std::u16string& path, std::vector<std::string>& lines);
};

// Text split into lines as LeggiFileAsTextLines splits a file.
void SplitTextLines(const std::string& text, std::vector<std::string>& lines);

// A companion file as a Windows file system finds it: the exact path when it exists, else the
// entry of the same folder whose name differs only in letter case. Empty when there is none.
std::u16string FindFileIgnoringCase(const std::u16string& path);

// The system temp folder ($TMPDIR, else /tmp/), ending with '/'.
std::u16string GetSystemTempFolder();
