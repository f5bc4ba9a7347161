// A multipart/form-data body written by hand. The web view cannot read back a FormData that
// holds a file ("Unable to read form data blob" in WebKitGTK), and the body has to become
// bytes for the shell's HTTP client anyway.

export interface MultipartBody {
  bytes: Uint8Array;
  contentType: string;
}

// Names in the part headers are escaped as the HTML form encoder does it.
function escapeName(name: string): string {
  return name.replace(/"/g, '%22').replace(/\r/g, '%0D').replace(/\n/g, '%0A');
}

function randomBoundary(): string {
  const digits = new Uint8Array(16);
  crypto.getRandomValues(digits);
  return (
    '----PacewiseFormBoundary' + [...digits].map((d) => d.toString(16).padStart(2, '0')).join('')
  );
}

/** The texts around a file part's bytes: the part's head, then the text parts of the fields,
 * in order, and the closing boundary. */
export interface MultipartFrame {
  head: string;
  tail: string;
  contentType: string;
}

export function multipartFrame(
  fileField: string,
  fileName: string,
  fileType: string,
  fields: Record<string, string> = {},
  boundary: string = randomBoundary(),
): MultipartFrame {
  const head =
    `--${boundary}\r\n` +
    `Content-Disposition: form-data; name="${escapeName(fileField)}"; filename="${escapeName(fileName)}"\r\n` +
    `Content-Type: ${fileType || 'application/octet-stream'}\r\n\r\n`;
  let tail = '\r\n';
  for (const [name, value] of Object.entries(fields)) {
    tail +=
      `--${boundary}\r\n` +
      `Content-Disposition: form-data; name="${escapeName(name)}"\r\n\r\n` +
      // Text fields go with CRLF line breaks, as a browser sends them.
      `${value.replace(/\r\n|\r|\n/g, '\r\n')}\r\n`;
  }
  tail += `--${boundary}--\r\n`;
  return { head, tail, contentType: `multipart/form-data; boundary=${boundary}` };
}

/** The part "file" with the file's bytes first, then one text part per field, in order. */
export async function multipartForm(
  fileField: string,
  file: Blob,
  fileName: string,
  fields: Record<string, string> = {},
  boundary: string = randomBoundary(),
): Promise<MultipartBody> {
  const encoder = new TextEncoder();
  const { head, tail, contentType } = multipartFrame(
    fileField,
    fileName,
    file.type,
    fields,
    boundary,
  );
  const parts = [
    encoder.encode(head),
    new Uint8Array(await file.arrayBuffer()),
    encoder.encode(tail),
  ];
  const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return { bytes, contentType };
}
