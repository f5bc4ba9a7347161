#pragma once
// The factory's maker of ".drk" readers.
#include <memory>

#include "parsers/request/parser_request.h"

class IRkParser;

std::unique_ptr<IRkParser> MakeDrkParser(const ParserRequest& request);
