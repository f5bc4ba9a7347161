#pragma once
#include <string>

#include "common/command_call.h"

namespace pacewise::shell {

// Wraps a reply so that only its first answer goes through, from whichever thread. A call whose
// every copy of the reply is dropped unanswered is rejected with `unanswered_text`, so a page
// promise never hangs.
CommandReply answer_once(CommandReply inner, std::string unanswered_text);

}  // namespace pacewise::shell
