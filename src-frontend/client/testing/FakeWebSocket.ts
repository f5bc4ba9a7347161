// A stand-in for the web view's WebSocket in unit tests: the test drives the far end (open,
// message, close) and reads what the client sent.

export class FakeWebSocket extends EventTarget {
  static instances: FakeWebSocket[] = [];
  static throwOnCreate = false;

  readyState = 0;
  readonly sent: string[] = [];
  closeCalls = 0;
  failSend = false;

  constructor(readonly url: string) {
    super();
    if (FakeWebSocket.throwOnCreate) throw new SyntaxError('bad address');
    FakeWebSocket.instances.push(this);
  }

  static reset(): void {
    FakeWebSocket.instances = [];
    FakeWebSocket.throwOnCreate = false;
  }

  static latest(): FakeWebSocket {
    return FakeWebSocket.instances[FakeWebSocket.instances.length - 1];
  }

  send(data: string): void {
    if (this.failSend || this.readyState !== 1) throw new Error('not open');
    this.sent.push(data);
  }

  /** The client closing: the socket is closing until the test delivers the close event. */
  close(): void {
    this.closeCalls++;
    if (this.readyState < 2) this.readyState = 2;
  }

  // ---- the far end ----
  serverOpen(): void {
    this.readyState = 1;
    this.dispatchEvent(new Event('open'));
  }

  serverSend(data: unknown): void {
    const text = typeof data === 'string' ? data : JSON.stringify(data);
    this.dispatchEvent(new MessageEvent('message', { data: text }));
  }

  serverClose(code = 1006, reason = '', wasClean = false): void {
    this.readyState = 3;
    const event = new Event('close') as Event & { code: number; reason: string; wasClean: boolean };
    Object.assign(event, { code, reason, wasClean });
    this.dispatchEvent(event);
  }
}
