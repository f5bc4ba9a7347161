/*
 * Opens a logger file, hands out an index for it and reads laps, logger channels, resampled GPS
 * channels and raw GPS fixes by that index until the file is closed. Within a channel set, the
 * count gives the range of channel indices, and the sample count gives the size of the caller's
 * two buffers. The two GPS count functions also run the computation of their set, so they come
 * before its other functions.
 */
#pragma once
// The library's C interface. Results below 0 are errors: -1 an index that names no open file,
// -2 no parsed data, -3 or -4 a channel index out of range.
#include "api/export.h"

// A path that is already open answers its existing index, so one close ends it for both callers.
DEVICELIB_EXPORT int open_file(const char* path);
DEVICELIB_EXPORT const char* get_last_open_error();
DEVICELIB_EXPORT int close_file_i(int file);
DEVICELIB_EXPORT int get_laps_count(int file);

DEVICELIB_EXPORT int get_channels_count(int file);
DEVICELIB_EXPORT const char* get_channel_name(int file, int channel);
DEVICELIB_EXPORT const char* get_channel_units(int file, int channel);
DEVICELIB_EXPORT int get_channel_samples_count(int file, int channel);
DEVICELIB_EXPORT int get_channel_samples(int file, int channel, double* times, double* values, int count);

DEVICELIB_EXPORT int get_GPS_channels_count(int file);
DEVICELIB_EXPORT const char* get_GPS_channel_name(int file, int channel);
DEVICELIB_EXPORT const char* get_GPS_channel_units(int file, int channel);
DEVICELIB_EXPORT int get_GPS_channel_samples_count(int file, int channel);
DEVICELIB_EXPORT int get_GPS_channel_samples(int file, int channel, double* times, double* values, int count);

DEVICELIB_EXPORT int get_GPS_raw_channels_count(int file);
DEVICELIB_EXPORT const char* get_GPS_raw_channel_name(int file, int channel);
DEVICELIB_EXPORT const char* get_GPS_raw_channel_units(int file, int channel);
DEVICELIB_EXPORT int get_GPS_raw_channel_samples_count(int file, int channel);
DEVICELIB_EXPORT int get_GPS_raw_channel_samples(int file, int channel, double* times, double* values,
                                                 int count);
