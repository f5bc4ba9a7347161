#pragma once
// A position as text, "33.500°S, 151.250°E", into a buffer of 25 bytes.

// The number of characters written, -1 when the text doesn't fit.
int FormatLatLonUtf8(double latitude, double longitude, char* buffer);
// The same with the degree sign as the single byte 0xB0.
int FormatLatLonLatin1(double latitude, double longitude, char* buffer);
