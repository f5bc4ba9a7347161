/** The channel chosen when none is: speed where the session has it, else its first. */
export function defaultChannels(channels: string[] | undefined): string[] | undefined {
  if (!channels || channels.length === 0) return undefined;
  return [channels.includes('speed') ? 'speed' : channels[0]];
}
