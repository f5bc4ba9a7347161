// The writes on sessions as mutations; each says through invalidatedBy what it makes stale.
import { useMutation } from '@tanstack/react-query';
import { invalidatedBy, useInvalidate } from './invalidation';
import { sessionsApi } from './sessionsApi';
import type { FileOnDisk } from '../client/apiClient';
import type {
  HeldRecord,
  ImportedSession,
  ProcessingOptions,
  SessionFields,
  TransferControl,
} from './upload';

export interface UploadRequest {
  /** A record read on this machine, else the file itself (or where it lies, in the shell). */
  source:
    | { parsed: ImportedSession | HeldRecord; transfer: TransferControl }
    | { file: Blob | FileOnDisk };
  fields: SessionFields;
  options: ProcessingOptions;
}

export function useUploadSession() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ source, fields, options }: UploadRequest) =>
      'parsed' in source
        ? sessionsApi.uploadParsed(source.parsed, fields, options, source.transfer)
        : sessionsApi.upload(source.file, fields, options),
    onSuccess: () => void invalidate(invalidatedBy.upload()),
  });
}

/** Deletes a session; the lists that showed it load again when next shown. */
export function useDeleteSession() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (sessionId: string) => sessionsApi.delete(sessionId),
    onSuccess: () => void invalidate(invalidatedBy.sessionDeleted()),
  });
}
