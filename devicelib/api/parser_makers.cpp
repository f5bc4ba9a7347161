// The readers the library is built with, by file type. Each reader plugs in here.
#include "api/file_types.h"
#include "api/parser_factory.h"

ParserMaker BuiltInParserMaker(int fileType) {
    switch (fileType) {
        default: return nullptr;
    }
}
