// @vitest-environment node
// The hand-written form, read back by the platform's own multipart parser and against the bytes
// a browser writes for the same form.
import { describe, expect, it } from 'vitest';
import { File as PlatformFile } from 'node:buffer';
import { multipartForm } from './multipartForm';

const asBlob = (f: unknown) => f as Blob;

describe('multipartForm', () => {
  it('writes the file part first, then the fields, byte for byte', async () => {
    const file = asBlob(new PlatformFile(['ab\r\n--x'], 'run.vbo'));
    const { bytes, contentType } = await multipartForm(
      'file',
      file,
      'run.vbo',
      { name: 'Q 1', car: '' },
      'B',
    );
    expect(contentType).toBe('multipart/form-data; boundary=B');
    expect(new TextDecoder().decode(bytes)).toBe(
      '--B\r\nContent-Disposition: form-data; name="file"; filename="run.vbo"\r\n' +
        'Content-Type: application/octet-stream\r\n\r\nab\r\n--x\r\n' +
        '--B\r\nContent-Disposition: form-data; name="name"\r\n\r\nQ 1\r\n' +
        '--B\r\nContent-Disposition: form-data; name="car"\r\n\r\n\r\n' +
        '--B--\r\n',
    );
  });

  it('keeps every byte of a binary file, and quotes in names', async () => {
    const content = new Uint8Array(4096).map((_, i) => (i * 7 + 13) % 256);
    const file = asBlob(new PlatformFile([content], 'x', { type: 'text/plain' }));
    const { bytes, contentType } = await multipartForm('file', file, 'say "hi".vbo', {
      'a"b': 'line 1\nline 2',
    });
    const form = await new Response(bytes as BodyInit, {
      headers: { 'content-type': contentType },
    }).formData();
    // The reader undoes the escape: a quote in a name reaches the service as a quote.
    expect([...form.keys()]).toEqual(['file', 'a"b']);
    const sent = form.get('file') as File;
    expect(sent.name).toBe('say "hi".vbo');
    expect(sent.type).toBe('text/plain');
    expect(new Uint8Array(await sent.arrayBuffer())).toEqual(content);
    expect(form.get('a"b')).toBe('line 1\r\nline 2');
  });
});
