// A stand-in for the desktop shell's update service and process restart in unit tests: every
// call waits until the test answers or fails it, and download events go through the channel
// the page named, as the shell sends them.
import { act } from '@testing-library/react';
import { deferred } from './FakeShell';

export class FakeUpdaterShell {
  calls: Array<{ cmd: string; args: any }> = [];
  pending: Array<{ cmd: string; args: any; settle: ReturnType<typeof deferred<unknown>> }> = [];

  install(): this {
    (window as any).webkit = {
      messageHandlers: {
        pacewise: {
          postMessage: async (m: { cmd: string; args: any }) => {
            this.calls.push(m);
            const settle = deferred<unknown>();
            this.pending.push({ ...m, settle });
            return JSON.stringify((await settle.promise) ?? null);
          },
        },
      },
    };
    return this;
  }
  uninstall() {
    delete (window as any).webkit;
  }
  count(cmd: string) {
    return this.calls.filter((c) => c.cmd === cmd).length;
  }
  private take(cmd: string) {
    const index = this.pending.findIndex((p) => p.cmd === cmd);
    if (index < 0) throw new Error(`no pending ${cmd}`);
    return this.pending.splice(index, 1)[0];
  }
  async answer(cmd: string, value: unknown) {
    await act(async () => this.take(cmd).settle.resolve(value));
  }
  async fail(cmd: string, text: string) {
    await act(async () => this.take(cmd).settle.reject(text));
  }
  // An event of the running download, through the channel the page named.
  async emit(message: unknown) {
    const call = this.pending.find((p) => p.cmd === 'plugin:updater|download_and_install');
    await act(async () => (window as any).__pacewiseChannel(call!.args.onEvent, message));
  }
}
