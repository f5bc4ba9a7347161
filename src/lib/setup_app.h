#pragma once

namespace pacewise {

// The start-up hook: runs once on the main thread before the first command is dispatched and
// starts the local video server, so the page never asks for its port before it listens.
void setup_app();

}  // namespace pacewise
