/*
 * Maps result codes to message texts and their keys. Two constant tables hold the entries, one for
 * loading and one for the version-500 conversion, and each ends with the generic entry that
 * unknown codes fall back to. A lookup picks the table by the size of the code, scans it in order
 * and copies the entry found into a DrkMessage; the table builder copies the loader's entries as
 * they stand.
 */
#include "parsers/drk/loader/drk_messages.h"

namespace {

struct Entry {
  int32_t code;
  const char16_t* key;
  const char16_t* text;
};

constexpr Entry kLoaderMessages[] = {
    {0, u"MSG_ALL_OK", u"All OK."},
    {1, u"MSGAPP_ERROR_OPENING_FILE", u"Error opening file."},
    {2, u"MSGAPP_UNKNOWN_VERSION", u"File has an unknown version."},
    {3, u"MSG_CHECKSUM_ERROR", u"Checksum error while reading the drk file. Impossible to open it."},
    {4, u"MSGAPP_UNKNOWN_SIGNATURE", u"File has an unknown signature."},
    {5, u"MSGAPP_WRONG_LENGTH", u"File has a wrong length stored."},
    {6, u"MSGAPP_READONLY",
     u"File has 'Read Only' attribute checked. Remove such attribute to be able to open it."},
    {7, u"MSGAPP_NOLAPSINCLUDED", u"It's impossible to open test as it doesn't include any lap."},
    {8, u"MSGAPP_NOMEASUREINCLUDED", u"It's impossible to open test as it doesn't include any measure."},
    {9, u"MSGAPP_NORUNINCLUDED", u"It's impossible to open test as it doesn't include any run."},
    {10, u"MSGAPP_NODATAINCLUDED", u"It's impossible to open test as it doesn't include any data."},
    {11, u"MSGAPP_ERRORWRITING", u"Error writing file."},
    {12, u"MSGAPP_MODIFYING_LAPS", u"Error modifying laps."},
    {13, u"MSG_IMPOSSIBLE", u"Test data make impossible to move beacon."},
    {14, u"MSG_ZERO_SHIFT", u"Zero distance shift requested."},
    {15, u"MSG_TOO_FEW_LAPS", u"Too few laps to be able to move beacon."},
    {16, u"MSG_WRONG_DISTCODE", u"Reference speed is not selected."},
    {17, u"MSG_GENERIC_ERROR", u"Generic error in DRK operation."},
    {18, u"MSG_BAD_PARAM", u"Error opening file: missing param."},
    {19, u"MSG_IMPORT_GENERIC", u"Generic error."},
    {20, u"MSGAPP_ERROR_OPENING_FILE", u"Error opening file."},
    {21, u"MSG_IMPORT_VUOTO", u"File is empty."},
    {22, u"MSG_IMPORT_POCHEMIS", u"Measure number is lower than 2."},
    {23, u"MSG_IMPORT_POCHICAM", u"Samples number is lower than 2."},
    {24, u"MSG_IMPORT_NO_TD", u"Time or distance reference are missing."},
    {25, u"MSG_IMPORT_FREQ_NC", u"Uncompatible sampling frequency."},
};

// The entry for 0 is not reached through DrkMessageText, which sends every code below 1001 to the
// loader's table.
constexpr Entry kConversionMessages[] = {
    {0, u"MSG_ERR_OK", u"All OK."},
    {1001, u"MSGAPP_FILENOCHAN", u"The file has no channels stored."},
    {1002, u"MSGAPP_INSUFF_TRY",
     u"Insufficient memory to perform the operation. Try to close other applications."},
    {1003, u"MSG_ERR_OPENING", u"Error opening the file."},
    {1004, u"MSG_ENDTABLE", u"Generic error in Kordel files management."},
};

// Has to be the code of the final entry in its table: the scan stops there, so an entry placed
// behind it would never be found.
constexpr int32_t kLoaderLast = 25;
constexpr int32_t kConversionLast = 1004;

// Stops at the code asked for or at last, whichever comes first, so 99 in the loader's table gives
// entry 25 and 2000 in the other gives 1004.
template <size_t N>
const Entry& Scan(const Entry (&table)[N], int32_t code, int32_t last) {
  for (const Entry& e : table) {
    if (e.code == code || e.code == last) return e;
  }
  return table[N - 1];
}

}  // namespace

std::vector<DrkMessage> BuildDrkMessageTable() {
  std::vector<DrkMessage> table;
  table.reserve(std::size(kLoaderMessages));
  // DrkMessage has the text before the key, Entry the key before the text. Both are strings, so a
  // swap here would compile unnoticed.
  for (const Entry& e : kLoaderMessages) table.push_back({e.code, e.text, u"MSG_TABLE", e.key});
  return table;
}

DrkMessage DrkMessageText(int32_t code) {
  const Entry& e = code < 1001 ? Scan(kLoaderMessages, code, kLoaderLast)
                               : Scan(kConversionMessages, code, kConversionLast);
  return {e.code, e.text, u"MSG_TABLE", e.key};
}
