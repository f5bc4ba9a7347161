#pragma once
#include <memory>

#include "common/picked_names.h"

namespace pacewise {

// The start-up hook: runs once on the main thread before the first command is dispatched and
// starts the local video server, so the page never asks for its port before it listens.
void setup_app(std::shared_ptr<const PickedNames> picked_names = nullptr);

}  // namespace pacewise
