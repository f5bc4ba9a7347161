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
  registryAlive = false;
}

OpenFileRegistry& Registry() {
  return registry;
}

SFileXRK* FindOpenFile(int file) {
  auto it = registry.files.find(file);
  return it == registry.files.end() ? nullptr : &it->second;
}

void CloseAllOpenFiles() {
  if (registryAlive) registry.files.clear();
}
