/*
 * Pins the names and the order of the list app_plugins() returns: a plugin added, dropped, renamed
 * or moved fails the comparison.
 */
#include "lib/app_plugins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pacewise {
namespace {

TEST(AppPlugins, RegisteredInTheShellsOrder) {
  std::vector<std::string> names;
  for (const auto& plugin : app_plugins()) names.emplace_back(plugin->name());
  EXPECT_EQ(names, (std::vector<std::string>{"dialog", "fs", "shell", "http", "updater", "process",
                                             "credentials", "resources"}));
}

}  // namespace
}  // namespace pacewise
