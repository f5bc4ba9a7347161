// What the track map draws, as the session page hands it over.
import type { TrackPath } from '../../api/sessionTypes';

export type LatLngPair = [number, number];

/** A driving-phase transition placed on the map. */
export interface MapTransitionMarker {
  lat: number;
  lng: number;
  fromPhase: string;
  toPhase: string;
  speedAtTransition: number;
  totalG: number;
  lapNumber: number;
  isReference: boolean;
  scopeName: string;
}

/** One transition a finding refers to; stations in metres along the lap. */
export interface MapTransitionReference {
  scope_name?: string;
  lap_number?: number;
  from_phase?: string;
  to_phase?: string;
  driver_station_s?: number;
  reference_station_s?: number;
  [field: string]: unknown;
}

/** A finding's stretch of track. */
export interface FindingHighlight {
  findingId: string;
  title: string;
  severity: string;
  /** Smallest start and largest end of the finding's stretches, metres along the lap. */
  startStation: number;
  endStation: number;
  points: LatLngPair[];
  transitionReferences?: MapTransitionReference[];
  cornerReference?: string | null;
}

export interface TrackMapProps {
  paths: TrackPath[];
  markers?: MapTransitionMarker[];
  highlights?: FindingHighlight[];
  selectedFindingId?: string | null;
}
