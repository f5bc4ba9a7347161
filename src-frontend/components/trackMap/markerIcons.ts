// The map's HTML marker icons. Any text in them is escaped: it may come from the service.
import L from 'leaflet';

const SHADOW = '0 0 6px rgba(0,0,0,0.5)';
const PULSE = 'trackmap-pulse 1.5s ease-out infinite';
const KEYFRAMES_ID = 'trackmap-pulse-keyframes';

export function escapeHtml(text: string): string {
  return text
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;')
    .replaceAll("'", '&#39;');
}

function icon(html: string, size: number, anchor: [number, number]): L.DivIcon {
  return L.divIcon({ html, className: '', iconSize: [size, size], iconAnchor: anchor });
}

export function installPulseKeyframes(doc: Document = document): void {
  if (doc.getElementById(KEYFRAMES_ID)) return;
  const style = doc.createElement('style');
  style.id = KEYFRAMES_ID;
  style.textContent =
    '@keyframes trackmap-pulse { 0% { box-shadow: 0 0 0 0 currentColor; } ' +
    '70% { box-shadow: 0 0 0 8px transparent; } 100% { box-shadow: 0 0 0 0 transparent; } }';
  doc.head.appendChild(style);
}

if (typeof document !== 'undefined') installPulseKeyframes();

export const startMarkerIcon = icon(
  `<div style="width:42px;height:42px;border-radius:50%;background:#22c55e;border:4px solid #fff;box-shadow:${SHADOW};box-sizing:border-box"></div>`,
  42,
  [21, 21],
);

export const endMarkerIcon = icon(
  `<div style="width:30px;height:30px;border-radius:50%;background:transparent;border:9px solid #ef4444;box-shadow:${SHADOW};box-sizing:border-box;margin:6px"></div>`,
  42,
  [21, 21],
);

/** Colours are our own constants; still, only a plain colour value may reach the markup. */
function safeColor(color: string): string {
  return /^[#a-zA-Z0-9(),.\s]+$/.test(color) ? color : '#888';
}

export function directionArrowIcon(heading: number, color: string): L.DivIcon {
  const c = safeColor(color);
  return icon(
    `<div style="width:0;height:0;margin:4px 6px;border-left:12px solid transparent;border-right:12px solid transparent;border-bottom:28px solid ${c};transform:rotate(${Number(heading) || 0}deg);filter:drop-shadow(0 0 4px rgba(0,0,0,0.6))"></div>`,
    36,
    [18, 18],
  );
}

export function pulseDotIcon(color: string): L.DivIcon {
  const c = safeColor(color);
  return icon(
    `<div style="width:20px;height:20px;border-radius:50%;background:${c};opacity:0.85;color:${c};box-shadow:0 0 0 0 ${c};animation:${PULSE}"></div>`,
    20,
    [10, 10],
  );
}

export function pulseRingIcon(color: string): L.DivIcon {
  const c = safeColor(color);
  return icon(
    `<div style="width:16px;height:16px;border-radius:50%;border:3px solid ${c};background:transparent;color:${c};box-shadow:0 0 0 0 ${c};animation:${PULSE}"></div>`,
    20,
    [10, 10],
  );
}

export function cornerLabelIcon(text: string): L.DivIcon {
  return L.divIcon({
    html: `<div class="trackmap-corner-label" style="white-space:nowrap;font-size:11px;font-weight:600;color:#fff;background:rgba(0,0,0,0.7);padding:2px 6px;border-radius:4px;pointer-events:none;transform:translateX(-50%);display:inline-block">${escapeHtml(text)}</div>`,
    className: '',
    iconSize: [0, 0],
    iconAnchor: [0, -14],
  });
}
