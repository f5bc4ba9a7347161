#pragma once
// The factory's maker of tagged-file readers.
#include <memory>

#include "parsers/request/parser_request.h"

class IRkParser;

std::unique_ptr<IRkParser> MakeTaggedParser(const ParserRequest& request);
