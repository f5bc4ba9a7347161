/* FakeDeviceLibrary: a stand-in for the device-file library, exporting the same C functions,
 * for tests of the loader and the import until the real library parses logger files.
 *
 * open_file reads a small text description of channels instead of a logger file, one line per
 * item, fields separated by tabs ("\N" stands for NULL):
 *   open   <code> <reason>                     open_file answers <code>, the reason as last error
 *   laps   <n>                                 get_laps_count answers n
 *   count  <gps|ch|raw> <n>                    the set's count function answers n
 *   <gps|ch|raw> <name> <units> <samples> [mode]
 *      samples: "t:v t:v ..." or "gen:<count>:<period>:<start>:<scale>"
 *      mode:    "fail" (samples copy answers -1), "short:<k>" (copies k, answers k),
 *               "count:<n>" (samples count answers n)
 * Building with FAKE_OMIT_<export> leaves that export out.
 * When FAKE_DEVICE_LIBRARY_LOG names a file, every load, unload, open, close and samples call
 * is appended to it, so tests can see what was called after the library is gone. */
#define _GNU_SOURCE
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kelvane_device_library.h"

enum { SET_GPS, SET_CH, SET_RAW, SET_COUNT };
static const char* const set_names[SET_COUNT] = {"gps", "ch", "raw"};

enum { MODE_NONE, MODE_FAIL, MODE_SHORT, MODE_COUNT };

typedef struct {
  char* name; /* NULL stands for a NULL answer */
  char* units;
  double* times;
  double* values;
  int samples;
  int mode;
  int mode_arg;
} Channel;

typedef struct {
  Channel* items;
  int used;
  int capacity;
  int count_override;
  int has_count_override;
} ChannelList;

static ChannelList sets[SET_COUNT];
static int open_index = 0; /* index of the file that is open, 0 when none */
__attribute__((unused)) static int index_counter = 0;
static int laps = 0;
static char last_error[512];
static char gps_text[256]; /* reused by every GPS name and unit call, as the real library does */

__attribute__((format(printf, 1, 2))) static void log_event(const char* format, ...) {
  const char* path = getenv("FAKE_DEVICE_LIBRARY_LOG");
  if (!path || !*path) return;
  FILE* out = fopen(path, "a");
  if (!out) return;
  va_list args;
  va_start(args, format);
  vfprintf(out, format, args);
  va_end(args);
  fputc('\n', out);
  fclose(out);
}

static char* copy_field(const char* text) {
  if (strcmp(text, "\\N") == 0) return NULL;
  return strdup(text);
}

static void free_channels(void) {
  for (int s = 0; s < SET_COUNT; ++s) {
    for (int i = 0; i < sets[s].used; ++i) {
      Channel* c = &sets[s].items[i];
      /* Scribble over texts first: a caller still holding them would read garbage. */
      if (c->name) memset(c->name, '#', strlen(c->name));
      free(c->name);
      free(c->units);
      free(c->times);
      free(c->values);
    }
    free(sets[s].items);
    memset(&sets[s], 0, sizeof sets[s]);
  }
  laps = 0;
}

__attribute__((constructor)) static void on_load(void) {
  log_event("load");
}
/* A file left open (or a variant without close_file_i) is freed with the library. */
__attribute__((destructor)) static void on_unload(void) {
  free_channels();
  log_event("unload");
}

static int set_of(const char* word) {
  for (int s = 0; s < SET_COUNT; ++s)
    if (strcmp(word, set_names[s]) == 0) return s;
  return -1;
}

static void push_sample(Channel* c, int* capacity, double t, double v) {
  if (c->samples == *capacity) {
    *capacity = *capacity ? *capacity * 2 : 16;
    c->times = realloc(c->times, sizeof(double) * (size_t)*capacity);
    c->values = realloc(c->values, sizeof(double) * (size_t)*capacity);
  }
  c->times[c->samples] = t;
  c->values[c->samples] = v;
  c->samples++;
}

static void parse_samples(Channel* c, const char* spec) {
  int capacity = 0;
  if (strncmp(spec, "gen:", 4) == 0) {
    long count = 0;
    double period = 0.01, start = 0.0, scale = 1.0;
    sscanf(spec + 4, "%ld:%lf:%lf:%lf", &count, &period, &start, &scale);
    for (long k = 0; k < count; ++k)
      push_sample(c, &capacity, start + (double)k * period,
                  scale * sin((double)k * 0.0123) + (double)k * 1e-4 * scale);
    return;
  }
  const char* p = spec;
  while (*p) {
    char* end;
    double t = strtod(p, &end);
    if (end == p || *end != ':') break;
    p = end + 1;
    double v = strtod(p, &end);
    if (end == p) break;
    push_sample(c, &capacity, t, v);
    p = end;
    while (*p == ' ') ++p;
  }
}

static void parse_mode(Channel* c, const char* mode) {
  if (!mode) return;
  if (strcmp(mode, "fail") == 0)
    c->mode = MODE_FAIL;
  else if (strncmp(mode, "short:", 6) == 0)
    c->mode = MODE_SHORT, c->mode_arg = atoi(mode + 6);
  else if (strncmp(mode, "count:", 6) == 0)
    c->mode = MODE_COUNT, c->mode_arg = atoi(mode + 6);
}

/* Splits a line at tabs in place; answers the number of fields. */
static int split_tabs(char* line, char** fields, int max) {
  int n = 0;
  fields[n++] = line;
  for (char* p = line; *p && n < max; ++p)
    if (*p == '\t') {
      *p = '\0';
      fields[n++] = p + 1;
    }
  return n;
}

/* Answers the open code the description asks for (1 means: open it). */
__attribute__((unused)) static int load_description(const char* path) {
  FILE* in = fopen(path, "rb");
  if (!in) {
    snprintf(last_error, sizeof last_error, "Cannot read %s", path);
    return 0;
  }
  int code = 1;
  char* line = NULL;
  size_t size = 0;
  ssize_t length;
  while ((length = getline(&line, &size, in)) > 0) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    char* f[6];
    int n = split_tabs(line, f, 6);
    if (strcmp(f[0], "open") == 0 && n >= 2) {
      code = atoi(f[1]);
      if (n >= 3 && strcmp(f[2], "\\N") != 0)
        snprintf(last_error, sizeof last_error, "%s", f[2]);
      else if (n >= 3)
        last_error[0] = '\x01'; /* marks a NULL reason */
    } else if (strcmp(f[0], "laps") == 0 && n >= 2) {
      laps = atoi(f[1]);
    } else if (strcmp(f[0], "count") == 0 && n >= 3 && set_of(f[1]) >= 0) {
      sets[set_of(f[1])].count_override = atoi(f[2]);
      sets[set_of(f[1])].has_count_override = 1;
    } else if (set_of(f[0]) >= 0 && n >= 4) {
      ChannelList* list = &sets[set_of(f[0])];
      if (list->used == list->capacity) {
        list->capacity = list->capacity ? list->capacity * 2 : 8;
        list->items = realloc(list->items, sizeof(Channel) * (size_t)list->capacity);
      }
      Channel* c = &list->items[list->used++];
      memset(c, 0, sizeof *c);
      c->name = copy_field(f[1]);
      c->units = copy_field(f[2]);
      parse_samples(c, f[3]);
      parse_mode(c, n >= 5 ? f[4] : NULL);
    }
  }
  free(line);
  fclose(in);
  return code;
}

static Channel* find_channel(int file, int set, int channel) {
  if (file <= 0 || file != open_index) return NULL;
  if (channel < 0 || channel >= sets[set].used) return NULL;
  return &sets[set].items[channel];
}

static int channels_count(int file, int set) {
  if (file <= 0 || file != open_index) return -1;
  return sets[set].has_count_override ? sets[set].count_override : sets[set].used;
}

static const char* channel_text(int file, int set, int channel, int units) {
  Channel* c = find_channel(file, set, channel);
  if (!c) return NULL;
  const char* text = units ? c->units : c->name;
  if (!text || set != SET_GPS) return text;
  snprintf(gps_text, sizeof gps_text, "%s", text);
  return gps_text;
}

static int samples_count(int file, int set, int channel) {
  Channel* c = find_channel(file, set, channel);
  if (!c) return -3;
  return c->mode == MODE_COUNT ? c->mode_arg : c->samples;
}

static int copy_samples(int file, int set, int channel, double* times, double* values, int count) {
  log_event("samples %s %d", set_names[set], channel);
  Channel* c = find_channel(file, set, channel);
  if (!c) return -4;
  if (c->mode == MODE_FAIL) return -1;
  int n = count < c->samples ? count : c->samples;
  if (c->mode == MODE_SHORT && c->mode_arg < n) n = c->mode_arg;
  if (n <= 0) return 0; /* a channel without samples has no arrays to copy from */
  memcpy(times, c->times, sizeof(double) * (size_t)n);
  memcpy(values, c->values, sizeof(double) * (size_t)n);
  return n;
}

#ifndef FAKE_OMIT_open_file
KELVANE_EXPORT int open_file(const char* path) {
  last_error[0] = '\0';
  free_channels();
  open_index = 0;
  int index = ++index_counter;
  int code = load_description(path);
  if (code <= 0) {
    free_channels();
    log_event("open %s -> %d", path, code);
    return code;
  }
  open_index = index;
  log_event("open %s -> %d", path, index);
  return index;
}
#endif

#ifndef FAKE_OMIT_get_last_open_error
KELVANE_EXPORT const char* get_last_open_error(void) {
  return last_error[0] == '\x01' ? NULL : last_error;
}
#endif

#ifndef FAKE_OMIT_close_file_i
KELVANE_EXPORT int close_file_i(int file) {
  log_event("close %d", file);
  if (file <= 0 || file != open_index) return -1;
  free_channels();
  open_index = 0;
  return file;
}
#endif

#ifndef FAKE_OMIT_get_laps_count
KELVANE_EXPORT int get_laps_count(int file) {
  return file == open_index && file > 0 ? laps : -1;
}
#endif

#ifndef FAKE_OMIT_get_channels_count
KELVANE_EXPORT int get_channels_count(int file) {
  return channels_count(file, SET_CH);
}
#endif
#ifndef FAKE_OMIT_get_channel_name
KELVANE_EXPORT const char* get_channel_name(int file, int channel) {
  return channel_text(file, SET_CH, channel, 0);
}
#endif
#ifndef FAKE_OMIT_get_channel_units
KELVANE_EXPORT const char* get_channel_units(int file, int channel) {
  return channel_text(file, SET_CH, channel, 1);
}
#endif
#ifndef FAKE_OMIT_get_channel_samples_count
KELVANE_EXPORT int get_channel_samples_count(int file, int channel) {
  return samples_count(file, SET_CH, channel);
}
#endif
#ifndef FAKE_OMIT_get_channel_samples
KELVANE_EXPORT int get_channel_samples(int file, int channel, double* times, double* values, int count) {
  return copy_samples(file, SET_CH, channel, times, values, count);
}
#endif

#ifndef FAKE_OMIT_get_GPS_channels_count
KELVANE_EXPORT int get_GPS_channels_count(int file) {
  return channels_count(file, SET_GPS);
}
#endif
#ifndef FAKE_OMIT_get_GPS_channel_name
KELVANE_EXPORT const char* get_GPS_channel_name(int file, int channel) {
  return channel_text(file, SET_GPS, channel, 0);
}
#endif
#ifndef FAKE_OMIT_get_GPS_channel_units
KELVANE_EXPORT const char* get_GPS_channel_units(int file, int channel) {
  return channel_text(file, SET_GPS, channel, 1);
}
#endif
#ifndef FAKE_OMIT_get_GPS_channel_samples_count
KELVANE_EXPORT int get_GPS_channel_samples_count(int file, int channel) {
  return samples_count(file, SET_GPS, channel);
}
#endif
#ifndef FAKE_OMIT_get_GPS_channel_samples
KELVANE_EXPORT int get_GPS_channel_samples(int file, int channel, double* times, double* values, int count) {
  return copy_samples(file, SET_GPS, channel, times, values, count);
}
#endif

#ifndef FAKE_OMIT_get_GPS_raw_channels_count
KELVANE_EXPORT int get_GPS_raw_channels_count(int file) {
  return channels_count(file, SET_RAW);
}
#endif
#ifndef FAKE_OMIT_get_GPS_raw_channel_name
KELVANE_EXPORT const char* get_GPS_raw_channel_name(int file, int channel) {
  return channel_text(file, SET_RAW, channel, 0);
}
#endif
#ifndef FAKE_OMIT_get_GPS_raw_channel_units
KELVANE_EXPORT const char* get_GPS_raw_channel_units(int file, int channel) {
  return channel_text(file, SET_RAW, channel, 1);
}
#endif
#ifndef FAKE_OMIT_get_GPS_raw_channel_samples_count
KELVANE_EXPORT int get_GPS_raw_channel_samples_count(int file, int channel) {
  return samples_count(file, SET_RAW, channel);
}
#endif
#ifndef FAKE_OMIT_get_GPS_raw_channel_samples
KELVANE_EXPORT int get_GPS_raw_channel_samples(int file, int channel, double* times, double* values,
                                               int count) {
  return copy_samples(file, SET_RAW, channel, times, values, count);
}
#endif
