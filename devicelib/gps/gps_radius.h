#pragma once
// Turn radius in metres from a speed (m/s) and a turn rate (deg/s), as the two outputs store it.

// Resampled channels: speed / (|gyro| x deg-to-rad factor), limited to 1 to 10000 m; 10000
// without a turn.
float ChannelRadius(float speed, float gyro, float degToRadFactor);
// Derived samples: |speed x 360 / (gyro x 2 pi)| below 10000 m, else 10000; no lower limit.
float DerivedRadius(float speed, float gyro);
