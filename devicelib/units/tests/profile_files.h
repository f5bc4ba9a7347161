#pragma once
// Where the test program's unit profile lives (its folder tree is rooted in a temporary folder
// by host_folder.h), and outside tools to compare XML files.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fs/app_folders.h"
#include "foundation/tests/host_folder.h"
#include "foundation/tests/temp_folder.h"
#include "foundation/text/encoding.h"

inline std::string ProfilesFolder() {
  return WStrToUtf8(CAppFolders::Instance().GetProfilesFolder());
}
inline std::string ProfileFile() {
  return ProfilesFolder() + "units.xml";
}
inline std::string IniFolder() {
  return WStrToUtf8(CAppFolders::Instance().GetUserIniFolder());
}

// Removes every file of the profiles and ini folders, so the next profile starts fresh.
inline void ClearProfileFolders() {
  for (const std::string& folder : {ProfilesFolder(), IniFolder()}) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

// Runs a program with arguments and answers its standard output, or nothing when it fails.
inline std::optional<std::string> RunTool(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return out;
}

// The canonical form of an XML file, indentation between elements dropped.
inline std::optional<std::string> Canonical(const std::string& path) {
  return RunTool({"xmllint", "--noblanks", "--c14n", path});
}
