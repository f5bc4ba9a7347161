// The smoothing intensities offered where a session is processed, in their order.
export const SMOOTHING_CHOICES: ReadonlyArray<readonly [string, string]> = [
  ['raw_technique', 'Raw Technique (minimal)'],
  ['lap_comparison', 'Lap Comparison (light)'],
  ['driving_style', 'Driving Style (moderate)'],
  ['driver_coaching', 'Driver Coaching (heavy)'],
  ['presentation', 'Presentation (maximum)'],
];
