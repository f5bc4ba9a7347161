/*
 * Supplies the rows for the database's maps; each accessor returns an empty span, so nothing gets
 * inserted.
 */
#include "parsers/drk/sensors/sensor_tables.h"

std::span<const SUnitNameRow> UnitNameRows() {
  return {};
}
std::span<const SUnitKeyRange> UnitKeyRanges() {
  return {};
}
std::span<const SUnitConversionRow> UnitConversionRows() {
  return {};
}
std::span<const SSensorType> SensorTypeRows() {
  return {};
}
std::span<const SSensorCurveRow> SensorCurveRows() {
  return {};
}
