// The remote service's base address is fixed when the page is built (VITE_API_BASE_URL, or
// PACEWISE_API_BASE_URL through vite.config.ts). Request paths are appended to it unchanged.
const DEFAULT_API_BASE_URL = 'https://service.korvin.example/telemetry';

const configured = (import.meta.env.VITE_API_BASE_URL as string | undefined)?.trim();

export const API_BASE_URL: string = (configured || DEFAULT_API_BASE_URL).replace(/\/+$/, '');
