#pragma once
// The files open through the C interface, by file index, with the index counter and the reason
// of the last refused open. Callers serialise every call into the library.
#include <map>
#include <string>

#include "api/work_folder.h"
#include "core/super/file_record.h"
#include "os/worker_pool.h"

struct OpenFileRegistry {
  OpenFileRegistry();
  ~OpenFileRegistry();

  std::map<int, SFileXRK> files;
  // The work folder of each open file; it goes after the file's parser, whose channel stores
  // lie inside.
  std::map<int, WorkFolder> workFolders;
  // Each open file keeps the library's workers, so that its steps start them once; the last
  // file closed joins them, before the host can unload the library.
  std::map<int, os::WorkerPoolUse> workers;
  int lastIndex = 0;      // indices start at 1 and are never handed out twice
  std::string lastError;  // UTF-8
};

OpenFileRegistry& Registry();

// The record of an open file, or null.
SFileXRK* FindOpenFile(int file);

// Closes one file: its parser and channel stores, then its work folder. False when none is open
// at that index.
bool CloseOpenFile(int file);

// Closes every file that is still open, deleting its parser, channel stores and work folder.
void CloseAllOpenFiles();
