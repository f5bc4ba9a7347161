/*
 * Three switches map a data type number to byte counts that narrow step by step: the whole sample,
 * the part that its conversions read, and the part that the value alone needs. ValueBytesRead
 * falls back on SampleBytesRead, which falls back on DataTypeSize, so a size changed in the first
 * switch reaches the other two unless a case there overrides it.
 */
#include "parsers/tagged/converters/data_types.h"

uint32_t DataTypeSize(uint32_t dataType) {
  switch (dataType) {
    case 0:
    case 3:
    case 6:
    case 12:
    case 21:
    case 24:
    case 25:
    case 37:
    case 38:
      return 4;
    case 1:
    case 4:
    case 11:
    case 20:
      return 2;
    case 2:
    case 5:
    case 13:
      return 1;
    case 7:
      return 28;
    case 8:
      return 56;
    case 9:
      return 52;
    case 10:
      return 36;
    case 15:
    case 17:
    case 19:
    case 36:
    case 40:
      return 8;
    case 16:
    case 22:
      return 32;
    case 18:
      return 64;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
      return 12;
    case 31:
      return 20;
    case 33:
      return 60;
    case 35:
      return 100;
    case 39:
      return 6;
    case 41:
      return 48;
    default:
      return 0;
  }
}

uint32_t SampleBytesRead(uint32_t dataType) {
  switch (dataType) {
    case 32:
      return 4;
    case 31:
      return 8;  // the i32 at byte 4
    case 10:
    case 17:
    case 18:
      return 0;  // their texts are titles
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
    case 20:
    case 21:
    case 22:
    case 24:
    case 36:
    case 40:
      return DataTypeSize(dataType);
    default:
      return 0;  // no converter: nothing is read
  }
}

// Type 15 shows the narrowing: its sample takes 8 bytes, SampleBytesRead also gives 8, but 3 bytes
// are enough for the value.
uint32_t ValueBytesRead(uint32_t dataType) {
  switch (dataType) {
    case 7:
    case 9:
    case 22:
    case 31:
    case 36:
      return 0;  // their value is 0, or there is none
    case 15:
      return 3;  // the i16, and a gear code's character at byte 2
    case 16:
      return 2;  // the i16
    default:
      return SampleBytesRead(dataType);
  }
}
