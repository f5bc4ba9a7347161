// The data layer against FakeTelemetryService: requests leave through the shell's HTTP bridge
// (FakeShell), travel as real HTTP to the fake service on 127.0.0.1, and land in its request log.
import { FakeShell } from '../../client/testing/FakeShell';
import { clearTokens, credentialsPersisted, setTokens } from '../../client/tokens';
import { startFakeService, type FakeService } from '../../e2e/fake-service/server.mjs';

export interface ServiceWorld {
  service: FakeService;
  shell: FakeShell;
  /** "METHOD /path?query" of the requests since the last `clearLog`. */
  lines(): string[];
  clearLog(): void;
  close(): Promise<void>;
}

export const DRIVER = { email: 'driver@example.test', password: 'driver-pass-1' };

export async function startServiceWorld(): Promise<ServiceWorld> {
  const service = await startFakeService();
  service.addAccount({ ...DRIVER });
  const shell = new FakeShell().install();
  shell.handler = async (request) => {
    const url = new URL(request.url);
    const reply = await fetch(service.origin + url.pathname + url.search, {
      method: request.method,
      headers: request.headers,
      body: request.body ? (request.body.slice().buffer as ArrayBuffer) : undefined,
    });
    return {
      status: reply.status,
      headers: Object.fromEntries(reply.headers),
      body: await reply.text(),
    };
  };
  const login = await fetch(`${service.baseUrl}/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(DRIVER),
  });
  const tokens = (await login.json()) as { access_token: string; refresh_token: string };
  setTokens(tokens.access_token, tokens.refresh_token);
  await credentialsPersisted();
  service.log.length = 0;
  return {
    service,
    shell,
    lines: () => service.requestLines(),
    clearLog: () => {
      service.log.length = 0;
    },
    async close() {
      clearTokens();
      await credentialsPersisted();
      shell.uninstall();
      await service.close();
    },
  };
}
