#pragma once
// The factory's maker of tagged-file readers.
#include <memory>

#include "api/parser_factory.h"

class IRkParser;

std::unique_ptr<IRkParser> MakeTaggedParser(const ParserRequest& request);
