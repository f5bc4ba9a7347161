// The parse of a logger file picked in the shell's dialog, with the record kept on the
// program's side: the page gets its summary and a handle, hears the import's steps, and may
// cancel it. The handle is released when the page has no more use for the record.
import { invoke, openChannel } from '../../client/bridge';
import type { HeldRecord } from '../../api/upload';

export interface ParseStep {
  percent: number;
  message: string;
}

export interface RunningParse {
  result: Promise<HeldRecord>;
  cancel(): void;
}

export function parseHeld(filePath: string, onStep: (step: ParseStep) => void): RunningParse {
  const channel = openChannel((message) => onStep(message as ParseStep));
  const result = invoke<HeldRecord>('parse_fof_file', {
    filePath,
    holdRecord: true,
    importId: channel.id,
  }).finally(() => channel.close());
  return {
    result,
    cancel: () => void invoke('cancel_fof_import', { importId: channel.id }).catch(() => undefined),
  };
}

export function releaseRecord(handle: number): void {
  invoke('release_parsed_record', { handle }).catch(() => undefined);
}
