/* The device-file library's C interface: what the library exports, what the desktop program
 * binds at run time and what the stand-in libraries of the tests export. Includable from C. */
#ifndef KELVANE_DEVICE_LIBRARY_H
#define KELVANE_DEVICE_LIBRARY_H

#if defined(DEVICELIB_BUILDING)
#define KELVANE_EXPORT __attribute__((visibility("default")))
#else
#define KELVANE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* open_file answers a file index above 0, or one of these. */
enum kelvane_open_result {
  KELVANE_OPEN_FAILED = 0,           /* the file could not be read: get_last_open_error says why */
  KELVANE_OPEN_NO_PARSER = -2,       /* no reader for the file, or its inflated copy */
  KELVANE_OPEN_NOT_A_PARSER = -3,    /* the reader made is not a parser of files */
  KELVANE_OPEN_NO_SUPER_PARSER = -4, /* the combined view of the file could not be made */
  KELVANE_OPEN_NOT_REGISTERED = -5,  /* the index was in use already */
  KELVANE_OPEN_TYPE_REFUSED = -6     /* an extension that open_file does not open */
};

/* The other functions answer one of these when they cannot answer. */
enum kelvane_query_result {
  KELVANE_UNKNOWN_FILE = -1,         /* the index names no open file */
  KELVANE_NO_DATA = -2,              /* the file has no parsed data (or no GPS fixes) */
  KELVANE_CHANNEL_OUT_OF_RANGE = -3, /* a channel index out of range */
  KELVANE_SAMPLES_OUT_OF_RANGE = -4  /* a raw GPS channel index out of range in a samples copy,
                                        or a GPS copy that failed */
};

/* Texts are UTF-8 and stay valid until the next call of the same function. Samples calls copy
 * exactly `count` values (the samples count) into each array and answer how many they wrote.
 * Once a set's count has been asked for, the samples count and samples calls of different
 * channels of one open file may run on several threads at once; every other call is made by one
 * thread at a time. */
KELVANE_EXPORT int open_file(const char* path);
KELVANE_EXPORT const char* get_last_open_error(void);
KELVANE_EXPORT int close_file_i(int file);
KELVANE_EXPORT int get_laps_count(int file);

KELVANE_EXPORT int get_channels_count(int file);
KELVANE_EXPORT const char* get_channel_name(int file, int channel);
KELVANE_EXPORT const char* get_channel_units(int file, int channel);
KELVANE_EXPORT int get_channel_samples_count(int file, int channel);
KELVANE_EXPORT int get_channel_samples(int file, int channel, double* times, double* values, int count);

KELVANE_EXPORT int get_GPS_channels_count(int file);
KELVANE_EXPORT const char* get_GPS_channel_name(int file, int channel);
KELVANE_EXPORT const char* get_GPS_channel_units(int file, int channel);
KELVANE_EXPORT int get_GPS_channel_samples_count(int file, int channel);
KELVANE_EXPORT int get_GPS_channel_samples(int file, int channel, double* times, double* values, int count);

KELVANE_EXPORT int get_GPS_raw_channels_count(int file);
KELVANE_EXPORT const char* get_GPS_raw_channel_name(int file, int channel);
KELVANE_EXPORT const char* get_GPS_raw_channel_units(int file, int channel);
KELVANE_EXPORT int get_GPS_raw_channel_samples_count(int file, int channel);
KELVANE_EXPORT int get_GPS_raw_channel_samples(int file, int channel, double* times, double* values,
                                               int count);

/* Pointer types for binding the functions at run time; the three channel sets share them. */
typedef int (*kelvane_open_file_fn)(const char* path);
typedef const char* (*kelvane_last_open_error_fn)(void);
typedef int (*kelvane_file_fn)(int file); /* close_file_i, get_laps_count and the set counts */
typedef const char* (*kelvane_channel_text_fn)(int file, int channel); /* names and units */
typedef int (*kelvane_samples_count_fn)(int file, int channel);
typedef int (*kelvane_samples_fn)(int file, int channel, double* times, double* values, int count);

#ifdef __cplusplus
}
#endif

#endif
