// The system credential store, reached through the shell's credentials plugin. It rejects when
// no store answers (and outside the desktop shell, where there is no plugin at all).
import { invoke } from './bridge';

export const credentialStore = {
  get(key: string): Promise<string | null> {
    return invoke<string | null>('plugin:credentials|get', { key });
  },
  set(key: string, value: string): Promise<void> {
    return invoke<null>('plugin:credentials|set', { key, value }).then(() => undefined);
  },
  delete(key: string): Promise<void> {
    return invoke<null>('plugin:credentials|delete', { key }).then(() => undefined);
  },
};
