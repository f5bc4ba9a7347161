#include "api/open_file_registry.h"

#include "core/parser/parser.h"
#include "core/super/super_parser.h"

namespace {

// Stays readable after the registry is gone, so that late callers can tell.
bool registryAlive = false;

OpenFileRegistry registry;

// A host that unloads the library with files still open leaves nothing behind: the files are
// closed here, before the library's own objects are destroyed.
__attribute__((destructor)) void CloseFilesAtUnload() {
  CloseAllOpenFiles();
}

}  // namespace

OpenFileRegistry::OpenFileRegistry() {
  registryAlive = true;
}

OpenFileRegistry::~OpenFileRegistry() {
  files.clear();
  workFolders.clear();
  workers.clear();
  registryAlive = false;
}

OpenFileRegistry& Registry() {
  return registry;
}

SFileXRK* FindOpenFile(int file) {
  auto it = registry.files.find(file);
  return it == registry.files.end() ? nullptr : &it->second;
}

bool CloseOpenFile(int file) {
  auto it = registry.files.find(file);
  const bool open = it != registry.files.end();
  if (open) {
    it->second.parser.reset();
    it->second.superParser.reset();
    registry.files.erase(it);
  }
  registry.workFolders.erase(file);
  registry.workers.erase(file);
  return open;
}

void CloseAllOpenFiles() {
  if (!registryAlive) return;
  registry.files.clear();
  registry.workFolders.clear();
  registry.workers.clear();
}
