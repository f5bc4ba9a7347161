// The circuit list (readable without signing in) and single circuit records.
import { apiRequest } from '../client/apiClient';
import { apiPath } from '../client/paths';

export interface CircuitSummary {
  id: string;
  name: string;
}

export interface CircuitSection {
  label?: string | null;
  parent_sector?: string | null;
  [field: string]: unknown;
}

export interface CircuitRecord {
  id?: string;
  name?: string;
  sections?: CircuitSection[] | null;
  [field: string]: unknown;
}

export const circuitsApi = {
  /** Sent without credentials: no bearer header and no token renewal. */
  listIds(): Promise<CircuitSummary[]> {
    return apiRequest<CircuitSummary[]>('/circuits/ids', { noAuth: true });
  },

  get(circuitId: string): Promise<CircuitRecord> {
    return apiRequest<CircuitRecord>(apiPath`/circuits/${circuitId}`);
  },
};
