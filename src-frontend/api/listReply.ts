/** A list the service answers, or no entries where it answers anything else (an empty body
 *  reads as an empty object). */
export const listOrEmpty = <T>(reply: unknown): T[] => (Array.isArray(reply) ? (reply as T[]) : []);
