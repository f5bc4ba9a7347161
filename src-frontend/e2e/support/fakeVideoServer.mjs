// FakeVideoServer: stands in for the desktop program's local video server in plain Chromium
// (the real one is tested in the program under Xvfb). Like it, it answers one absolute path,
// percent-encoded as the only path segment, with at most one byte range. It serves files below
// one folder only.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = { '.webm': 'video/webm', '.mp4': 'video/webm', '.avi': 'video/webm' };

export async function startFakeVideoServer(root) {
  const requests = [];
  const server = http.createServer((req, res) => {
    let file;
    try {
      file = decodeURIComponent(new URL(req.url, 'http://x').pathname.slice(1));
    } catch {
      res.writeHead(400).end();
      return;
    }
    requests.push(file);
    const inside = path.resolve(file).startsWith(path.resolve(root) + path.sep);
    if (!inside || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('Not found');
      return;
    }
    const size = fs.statSync(file).size;
    const type = TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
    const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range ?? '');
    if (!range) {
      res.writeHead(200, {
        'content-type': type,
        'content-length': size,
        'accept-ranges': 'bytes',
      });
      fs.createReadStream(file).pipe(res);
      return;
    }
    const start = range[1] === '' ? Math.max(0, size - Number(range[2])) : Number(range[1]);
    const end =
      range[1] !== '' && range[2] !== '' ? Math.min(Number(range[2]), size - 1) : size - 1;
    if (start > end || start >= size) {
      res.writeHead(416, { 'content-range': `bytes */${size}` }).end();
      return;
    }
    res.writeHead(206, {
      'content-type': type,
      'content-length': end - start + 1,
      'content-range': `bytes ${start}-${end}/${size}`,
      'accept-ranges': 'bytes',
    });
    fs.createReadStream(file, { start, end }).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(resolve);
      }),
  };
}
