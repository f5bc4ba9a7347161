// The one error value of a failing request to the service.
export interface ApiError {
  message: string;
  status: number;
  /** The error body's "code" as the service sent it (a text or a number). */
  code?: string | number;
}

export function apiError(message: string, status: number, code?: string | number): ApiError {
  return code === undefined ? { message, status } : { message, status, code };
}

export function isApiError(value: unknown): value is ApiError {
  return typeof value === 'object' && value !== null && 'message' in value && 'status' in value;
}
