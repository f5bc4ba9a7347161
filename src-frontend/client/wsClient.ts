// The single progress WebSocket: connects with the access token, keeps the line alive with
// application-level pings, reconnects with back-off, renews the token on close code 4001 and
// hands progress messages to its listeners. Only the current socket drives the client: events
// of a socket it has let go are logged and otherwise ignored.
import { refreshAccessToken } from './apiClient';
import { API_BASE_URL } from './config';
import type { ProgressMessage } from './progressTypes';
import { getAccessToken } from './tokens';

export const WS_CONNECT_TIMEOUT_MS = 15000;
export const WS_PING_INTERVAL_MS = 30000;
export const WS_PONG_TIMEOUT_MS = 10000;
const INITIAL_RECONNECT_DELAY_MS = 1000;
export const TOKEN_REFUSED_CLOSE_CODE = 4001;

// readyState values, spelled out so a replaced WebSocket global needs no static members.
const CONNECTING = 0;
const OPEN = 1;

export type ProgressListener = (message: ProgressMessage) => void;
type Timer = ReturnType<typeof setTimeout>;

export function buildWsUrl(accessToken: string, baseUrl: string = API_BASE_URL): string {
  const base = new URL(baseUrl);
  const scheme = base.protocol === 'https:' ? 'wss:' : 'ws:';
  const basePath = base.pathname.replace(/\/+$/, '');
  // The token goes as the service issued it, not percent-encoded.
  return `${scheme}//${base.host}${basePath}/ws?token=${accessToken}`;
}

export function maskToken(url: string): string {
  return url.replace(/token=[^&]*/, 'token=***');
}

export class WsClient {
  private socket: WebSocket | null = null;
  private reconnectTimer: Timer | null = null;
  private connectTimer: Timer | null = null;
  private pingTimer: ReturnType<typeof setInterval> | null = null;
  private pongTimer: Timer | null = null;
  private reconnectDelay = INITIAL_RECONNECT_DELAY_MS;
  private readonly maxReconnectDelay = 30000;
  private readonly listeners = new Set<ProgressListener>();
  private intentionalClose = false;
  private awaitingPong = false;

  get isConnected(): boolean {
    return this.socket !== null && this.socket.readyState === OPEN;
  }

  subscribe(listener: ProgressListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  dispatch(message: ProgressMessage): void {
    for (const listener of this.listeners) {
      try {
        listener(message);
      } catch (error) {
        console.error('[ws] listener error:', error);
      }
    }
  }

  connect(): void {
    if (this.socket && (this.socket.readyState === CONNECTING || this.socket.readyState === OPEN))
      return;
    const token = getAccessToken();
    if (!token) {
      console.warn('[ws] no access token — skipping connect');
      return;
    }
    this.intentionalClose = false;
    let url: string;
    try {
      url = buildWsUrl(token);
    } catch (error) {
      console.error('[ws] failed to build URL:', error);
      this.scheduleReconnect();
      return;
    }
    console.log('[ws] connecting to', maskToken(url));
    let socket: WebSocket;
    try {
      socket = new WebSocket(url);
    } catch (error) {
      console.error('[ws] WebSocket constructor threw:', error);
      this.scheduleReconnect();
      return;
    }
    this.socket = socket;
    socket.addEventListener('open', () => this.handleOpen(socket));
    socket.addEventListener('message', (event) =>
      this.handleMessage(socket, event as MessageEvent),
    );
    socket.addEventListener('close', (event) => this.handleClose(socket, event as CloseEvent));
    socket.addEventListener('error', (event) => console.error('[ws] error event', event));

    this.clearConnectTimer();
    this.connectTimer = setTimeout(() => {
      this.connectTimer = null;
      if (this.socket === socket && socket.readyState === CONNECTING) {
        console.warn(
          '[ws] connect timeout after',
          WS_CONNECT_TIMEOUT_MS,
          'ms — closing and retrying',
        );
        socket.close();
      }
    }, WS_CONNECT_TIMEOUT_MS);
  }

  disconnect(): void {
    this.intentionalClose = true;
    const socket = this.socket;
    this.cleanup();
    this.closeQuietly(socket);
  }

  ensureConnected(): Promise<void> {
    if (this.isConnected) return Promise.resolve();
    if (this.socket) {
      const stale = this.socket;
      this.socket = null;
      this.closeQuietly(stale);
    }
    return new Promise<void>((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error('WebSocket connect timeout')),
        WS_CONNECT_TIMEOUT_MS,
      );
      this.connect();
      const socket = this.socket as WebSocket | null;
      if (!socket) {
        clearTimeout(timer);
        reject(new Error('WebSocket failed to initialise'));
        return;
      }
      // Registered after the client's own listeners, so the normal handling runs first.
      socket.addEventListener(
        'open',
        () => {
          clearTimeout(timer);
          resolve();
        },
        { once: true },
      );
      socket.addEventListener(
        'close',
        (event) => {
          clearTimeout(timer);
          reject(new Error(`WebSocket closed during connect: code=${(event as CloseEvent).code}`));
        },
        { once: true },
      );
    });
  }

  private handleOpen(socket: WebSocket): void {
    if (socket !== this.socket) return;
    console.log('[ws] connected');
    this.reconnectDelay = INITIAL_RECONNECT_DELAY_MS;
    this.clearReconnectTimer();
    this.clearConnectTimer();
    this.startPingInterval();
  }

  private handleMessage(socket: WebSocket, event: MessageEvent): void {
    if (socket !== this.socket) return;
    let message: unknown;
    try {
      message = JSON.parse(String(event.data));
    } catch {
      return;
    }
    if (typeof message !== 'object' || message === null) return;
    const type = (message as { type?: unknown }).type;
    if (type === 'ping') {
      try {
        socket.send(JSON.stringify({ type: 'pong' }));
      } catch {
        // A socket that cannot send is about to close; its close event takes over.
      }
      return;
    }
    if (type === 'pong') {
      this.awaitingPong = false;
      this.clearPongTimer();
      return;
    }
    this.dispatch(message as ProgressMessage);
  }

  private handleClose(socket: WebSocket, event: CloseEvent): void {
    console.log(
      '[ws] closed  code=%d reason=%s wasClean=%s',
      event.code,
      event.reason || '(none)',
      event.wasClean,
    );
    if (socket !== this.socket) return;
    this.cleanup();
    if (this.intentionalClose) return;
    if (event.code === TOKEN_REFUSED_CLOSE_CODE) this.refreshAndReconnect();
    else this.scheduleReconnect();
  }

  private startPingInterval(): void {
    this.stopPingInterval();
    this.pingTimer = setInterval(() => {
      const socket = this.socket;
      if (!socket || socket.readyState !== OPEN) {
        this.stopPingInterval();
        return;
      }
      if (this.awaitingPong) return;
      try {
        socket.send(JSON.stringify({ type: 'ping' }));
        this.awaitingPong = true;
      } catch {
        console.warn('[ws] failed to send keepalive ping');
        this.forceReconnect();
        return;
      }
      this.clearPongTimer();
      this.pongTimer = setTimeout(() => {
        this.pongTimer = null;
        if (!this.awaitingPong) return;
        console.warn(
          '[ws] pong timeout after',
          WS_PONG_TIMEOUT_MS,
          'ms — connection presumed dead',
        );
        this.forceReconnect();
      }, WS_PONG_TIMEOUT_MS);
    }, WS_PING_INTERVAL_MS);
  }

  private stopPingInterval(): void {
    if (this.pingTimer !== null) clearInterval(this.pingTimer);
    this.pingTimer = null;
    this.clearPongTimer();
    this.awaitingPong = false;
  }

  private clearPongTimer(): void {
    if (this.pongTimer !== null) clearTimeout(this.pongTimer);
    this.pongTimer = null;
  }

  private clearConnectTimer(): void {
    if (this.connectTimer !== null) clearTimeout(this.connectTimer);
    this.connectTimer = null;
  }

  private clearReconnectTimer(): void {
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private forceReconnect(): void {
    console.log('[ws] force-reconnecting');
    this.stopPingInterval();
    this.clearConnectTimer();
    const socket = this.socket;
    this.socket = null;
    this.closeQuietly(socket);
    this.scheduleReconnect();
  }

  private cleanup(): void {
    this.stopPingInterval();
    this.clearReconnectTimer();
    this.clearConnectTimer();
    this.socket = null;
  }

  private scheduleReconnect(): void {
    this.clearReconnectTimer();
    const wait = this.reconnectDelay;
    console.log('[ws] reconnecting in', wait, 'ms');
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, wait);
    this.reconnectDelay = Math.min(2 * wait, this.maxReconnectDelay);
  }

  private refreshAndReconnect(): void {
    void refreshAccessToken().then((renewed) => {
      // A sign-out while the renewal ran has ended the connection for good.
      if (this.intentionalClose) return;
      if (renewed) this.connect();
      else console.warn('[ws] token refresh failed — not reconnecting');
    });
  }

  private closeQuietly(socket: WebSocket | null): void {
    try {
      socket?.close();
    } catch {
      // Closing a socket that is already gone changes nothing.
    }
  }
}

export const wsClient = new WsClient();
