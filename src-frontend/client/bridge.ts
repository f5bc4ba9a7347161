// The page's own bindings to the desktop shell's command bridge.
// A call posts {cmd, args} to the shell's message handler; the shell answers one JSON text
// (parsed here) or rejects with one error text, which callers receive as a plain string.

import { failureText } from './failureText';

interface BridgeHandler {
  postMessage(message: { cmd: string; args: Record<string, unknown> }): Promise<unknown>;
}

const HANDLER_NAME = 'pacewise';

function bridgeHandler(): BridgeHandler | undefined {
  const w = window as unknown as {
    webkit?: { messageHandlers?: Record<string, BridgeHandler | undefined> };
  };
  return w.webkit?.messageHandlers?.[HANDLER_NAME];
}

/** True when the page runs inside the desktop shell (the bridge is present). */
export function inDesktopShell(): boolean {
  return bridgeHandler() !== undefined;
}

/** The shell's bounds of one message (src/shell/bridge_message.h). WebKit drops a message it
 * cannot carry (one nested too deep) without ever answering it, so the bindings refuse what is
 * over the bounds with the shell's own texts; the size is counted in UTF-16 units, which the
 * shell's UTF-8 count never falls below. */
export const BRIDGE_BOUNDS = { maxDepth: 64, maxBytes: 96 * 1024 * 1024, maxBytesText: '96 MiB' };

/** The refusal of a message over the bounds, or null. Walks no deeper than the bound and stops
 * once the size is passed. */
export function bridgeMessageProblem(message: unknown, bounds = BRIDGE_BOUNDS): string | null {
  let bytes = 0;
  const tooLarge = `invalid bridge message: larger than ${bounds.maxBytesText}`;
  const walk = (value: unknown, depth: number): string | null => {
    if (typeof value === 'string') bytes += value.length + 2;
    else if (value === null || typeof value !== 'object') bytes += 8;
    else {
      if (depth > bounds.maxDepth)
        return `invalid bridge message: nested deeper than ${bounds.maxDepth} levels`;
      bytes += 2;
      for (const [key, item] of Object.entries(value)) {
        bytes += key.length + 4;
        const problem = walk(item, depth + 1);
        if (problem) return problem;
        if (bytes > bounds.maxBytes) return tooLarge;
      }
    }
    return bytes > bounds.maxBytes ? tooLarge : null;
  };
  return walk(message, 1);
}

/** Calls a command of the desktop shell; rejects with the shell's error text. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = bridgeHandler();
  if (!handler) throw 'The desktop shell is not available';
  const problem = bridgeMessageProblem({ cmd: command, args });
  if (problem) throw problem;
  let reply: unknown;
  try {
    reply = await handler.postMessage({ cmd: command, args });
  } catch (error) {
    throw failureText(error);
  }
  return (typeof reply === 'string' ? JSON.parse(reply) : reply) as T;
}

export interface PickOptions {
  directory: boolean;
  defaultPath?: string;
  filters?: { name: string; extensions: string[] }[];
}

/** One path picked in the shell's open dialog; nothing when the dialog is cancelled. */
export async function pickOnePath(options: PickOptions): Promise<string | undefined> {
  const picked = await invoke<unknown>('plugin:dialog|open', {
    options: { multiple: false, ...options },
  });
  return typeof picked === 'string' && picked !== '' ? picked : undefined;
}

/** The asset-protocol address under which the shell serves a local file. */
export function convertFileSrc(filePath: string, protocol = 'asset'): string {
  return `${protocol}://localhost/${encodeURIComponent(filePath)}`;
}

type ChannelHandler = (message: unknown) => void;
const channels = new Map<number, ChannelHandler>();
let nextChannelId = 1;

/** A channel for the messages the shell sends during one long call (such as the progress of
 * a download); its id goes with the call's arguments. Close it when the call has ended. */
export function openChannel(handler: ChannelHandler): { id: number; close(): void } {
  const w = window as unknown as {
    __pacewiseChannel?: (id: number, message: unknown) => void;
  };
  w.__pacewiseChannel ??= (channelId, message) => channels.get(channelId)?.(message);
  const id = nextChannelId++;
  channels.set(id, handler);
  return { id, close: () => channels.delete(id) };
}
