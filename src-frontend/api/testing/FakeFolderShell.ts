// A stand-in for the desktop shell's file-system queries and video commands in unit tests: a
// case-sensitive file tree like Linux's, a scripted AVI conversion and the video server's port.

export type ConversionOutcome = { mp4Path: string } | { error: string };

export class FakeFolderShell {
  readonly calls: Array<{ cmd: string; args: any }> = [];
  /** Absolute folder path to the names of the files in it. */
  readonly folders = new Map<string, string[]>();
  /** Paths whose queries the shell refuses (outside the access grants). */
  readonly refused = new Set<string>();
  conversions = new Map<string, ConversionOutcome>();
  port: number | { error: string } = 0;

  install(): this {
    (window as any).webkit = {
      messageHandlers: { pacewise: { postMessage: (m: any) => this.post(m) } },
    };
    return this;
  }

  uninstall(): void {
    delete (window as any).webkit;
  }

  addFolder(folder: string, names: string[]): this {
    this.folders.set(folder, names);
    return this;
  }

  commands(): string[] {
    return this.calls.map((c) => c.cmd);
  }

  private async post(message: { cmd: string; args: any }): Promise<string> {
    this.calls.push(message);
    return JSON.stringify(this.run(message.cmd, message.args ?? {}) ?? null);
  }

  private run(cmd: string, args: any): unknown {
    switch (cmd) {
      case 'plugin:fs|exists': {
        const { folder, name } = split(args.path);
        if (this.refused.has(folder))
          throw `exists failed for ${args.path}: No such file or directory`;
        return this.folders.get(folder)?.includes(name) ?? false;
      }
      case 'plugin:fs|read_dir': {
        const names = this.folders.get(args.path);
        if (!names || this.refused.has(args.path))
          throw `read_dir failed for ${args.path}: No such file or directory`;
        return [...names].sort().map((name) => ({
          name: name.replace(/\/$/, ''),
          isDirectory: name.endsWith('/'),
          isFile: !name.endsWith('/'),
          isSymlink: false,
        }));
      }
      case 'convert_avi_to_mp4': {
        const outcome = this.conversions.get(args.aviPath);
        if (!outcome) throw `no conversion scripted for ${args.aviPath}`;
        if ('error' in outcome) throw outcome.error;
        return outcome.mp4Path;
      }
      case 'get_video_stream_port':
        if (typeof this.port === 'object') throw this.port.error;
        return this.port;
      default:
        throw `command ${cmd} not found`;
    }
  }
}

function split(path: string): { folder: string; name: string } {
  const cut = path.lastIndexOf('/');
  return { folder: path.slice(0, cut), name: path.slice(cut + 1) };
}
