#pragma once
// Files dropped on the window from the desktop. A file manager offers them as text/uri-list;
// WebKitGTK shows the page such a drop without its files, so the window takes it itself and
// hands the page a drop event that carries them, at the point of the drop.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/app_services.h"

namespace pacewise::shell {

// The local files a text/uri-list names, in its order: "file:" URIs without a host (or with
// "localhost"), decoded into the system's paths. Anything else (another host, another scheme, a
// broken escape, a relative or empty name) is left out.
std::vector<std::string> local_paths_of_uris(const std::vector<std::string>& uris);

struct DroppedFile {
  std::string path;  // as the page knows it (bytes that are not UTF-8 as U+FFFD)
  std::string name;  // its last component, likewise
  std::int64_t last_modified_ms = 0;
};

// The page script that reads the files through the asset protocol and dispatches one "drop"
// event carrying them at (x, y) of the page; a file it cannot read is left out and logged.
std::string dropped_files_script(double x, double y, const std::vector<DroppedFile>& files);

// Takes the file drops of `view` for the program's own page. Each dropped file is granted to the
// page as a file picked in the open dialog is (a drop is the user's choice of that file too).
void connect_file_drop(WebKitWebView* view, AppShellServices& services);

}  // namespace pacewise::shell
