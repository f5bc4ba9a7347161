// FakeTelemetryService's request bodies, read as they arrive and never held as one string: the
// parsed record of a long session is larger than the longest string the engine makes. A JSON body
// is split at its outer structure (the members of an object, the elements of an outer array or of
// an array member, such as the record's points) and each piece is parsed on its own; a multipart
// body is cut at its boundaries, its file parts counted and kept only while they are short.
// Replies go out likewise, in pieces.

const MiB = 1024 * 1024;

export const BODY_LIMITS = {
  /** The longest body taken at all. */
  maxBodyBytes: 1024 * MiB,
  /** The longest single piece: one member's value, one point, one form field. */
  maxValueBytes: 64 * MiB,
  /** Bodies and file parts up to this length are also kept whole (as text) for the request log. */
  keepBytes: 16 * MiB,
};

/** What the service cannot take; answered with 413. */
export class BodyTooLarge extends Error {}

const mebibytes = (bytes) => `${Math.round((bytes / MiB) * 10) / 10} MiB`;

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const isBlank = (c) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;

// Where the outer grammar stands between pieces.
const START = 0;
const FIRST_KEY = 1; // after "{"
const KEY = 2; // after ","
const COLON = 3;
const MEMBER = 4;
const AFTER_MEMBER = 5;
const FIRST_ELEMENT = 6; // after "["
const ELEMENT = 7; // after ","
const AFTER_ELEMENT = 8;
const PIECE = 9;
const END = 10;

/** A JSON text fed in chunks; `end()` answers its value. */
export class IncrementalJson {
  constructor(maxValueBytes = BODY_LIMITS.maxValueBytes) {
    this.maxValueBytes = maxValueBytes;
    this.state = START;
    this.value = undefined;
    this.object = null; // the outer object being filled
    this.array = null; // the array whose elements are read one by one
    this.key = '';
    // the piece under way: its bytes, where it goes, and its scanner's place
    this.parts = [];
    this.size = 0;
    this.place = null;
    this.next = END;
    this.scalar = false;
    this.depth = 0;
    this.inString = false;
    this.escape = false;
    this.setValue = (v) => (this.value = v);
    this.setKey = (k) => (this.key = k);
    this.setMember = (v) =>
      // as JSON.parse makes it: an own member, even one named "__proto__"
      Object.defineProperty(this.object, this.key, {
        value: v,
        writable: true,
        enumerable: true,
        configurable: true,
      });
    this.pushElement = (v) => this.array.push(v);
  }

  fail(what) {
    throw new SyntaxError(`The JSON body ${what}`);
  }

  startPiece(c, place, next) {
    this.state = PIECE;
    this.place = place;
    this.next = next;
    this.scalar = c !== QUOTE && c !== 0x7b && c !== 0x5b;
    this.depth = 0;
    this.inString = false;
    this.escape = false;
  }

  finishPiece() {
    const bytes = this.parts.length === 1 ? this.parts[0] : Buffer.concat(this.parts);
    this.parts = [];
    this.size = 0;
    this.state = this.next;
    this.place(JSON.parse(bytes.toString('utf8')));
  }

  endArray() {
    this.state = this.array === this.value ? END : AFTER_MEMBER;
    this.array = null;
  }

  push(chunk) {
    const n = chunk.length;
    let i = 0;
    while (i < n) {
      if (this.state === PIECE) {
        i = this.scan(chunk, i);
        continue;
      }
      const c = chunk[i];
      if (isBlank(c)) {
        i++;
        continue;
      }
      switch (this.state) {
        case START:
          if (c === 0x7b) {
            this.value = this.object = {};
            this.state = FIRST_KEY;
            i++;
          } else if (c === 0x5b) {
            this.value = this.array = [];
            this.state = FIRST_ELEMENT;
            i++;
          } else this.startPiece(c, this.setValue, END);
          break;
        case FIRST_KEY:
        case KEY:
          if (c === 0x7d && this.state === FIRST_KEY) {
            this.state = END;
            i++;
          } else if (c === QUOTE) this.startPiece(c, this.setKey, COLON);
          else this.fail('has a member without a name');
          break;
        case COLON:
          if (c !== 0x3a) this.fail('has a name without a colon');
          this.state = MEMBER;
          i++;
          break;
        case MEMBER:
          if (c === 0x5b) {
            this.array = [];
            this.setMember(this.array);
            this.state = FIRST_ELEMENT;
            i++;
          } else this.startPiece(c, this.setMember, AFTER_MEMBER);
          break;
        case AFTER_MEMBER:
          if (c === 0x2c) this.state = KEY;
          else if (c === 0x7d) this.state = END;
          else this.fail('misses a comma between members');
          i++;
          break;
        case FIRST_ELEMENT:
        case ELEMENT:
          if (c === 0x5d && this.state === FIRST_ELEMENT) {
            this.endArray();
            i++;
          } else this.startPiece(c, this.pushElement, AFTER_ELEMENT);
          break;
        case AFTER_ELEMENT:
          if (c === 0x2c) this.state = ELEMENT;
          else if (c === 0x5d) this.endArray();
          else this.fail('misses a comma between elements');
          i++;
          break;
        default:
          this.fail('goes on after its end');
      }
    }
  }

  // Takes bytes of the piece under way up to its end (or the chunk's); answers where it stopped.
  scan(chunk, from) {
    const n = chunk.length;
    let i = from;
    let done = false;
    if (this.scalar) {
      while (i < n) {
        const c = chunk[i];
        if (isBlank(c) || c === 0x2c || c === 0x5d || c === 0x7d) {
          done = true;
          break;
        }
        i++;
      }
    } else {
      let { depth, inString, escape } = this;
      for (; i < n; i++) {
        const c = chunk[i];
        if (inString) {
          if (escape) escape = false;
          else if (c === BACKSLASH) escape = true;
          else if (c === QUOTE) {
            inString = false;
            if (depth === 0) {
              i++;
              done = true;
              break;
            }
          }
        } else if (c === QUOTE) inString = true;
        else if (c === 0x7b || c === 0x5b) depth++;
        else if (c === 0x7d || c === 0x5d) {
          if (--depth === 0) {
            i++;
            done = true;
            break;
          }
        }
      }
      Object.assign(this, { depth, inString, escape });
    }
    this.size += i - from;
    if (this.size > this.maxValueBytes)
      throw new BodyTooLarge(
        `one value of the JSON body is longer than ${mebibytes(this.maxValueBytes)}`,
      );
    if (i > from) this.parts.push(chunk.subarray(from, i));
    if (done) this.finishPiece();
    return i;
  }

  end() {
    if (this.state === PIECE && this.scalar) this.finishPiece();
    if (this.state !== END) this.fail('ends early');
    return this.value;
  }
}

function headerParameter(header, name) {
  const match = new RegExp(`;\\s*${name}=(?:"((?:[^"\\\\]|\\\\.)*)"|([^;\\s]*))`, 'i').exec(header);
  if (!match) return undefined;
  return match[1] !== undefined ? match[1].replace(/\\(.)/g, '$1') : match[2];
}

const EMPTY = Buffer.alloc(0);
const CRLF = Buffer.from('\r\n');

/** A multipart/form-data body fed in chunks: its text fields and its file parts (name, size,
 * type, and text while the part is no longer than `keepBytes`; null beyond). */
export class IncrementalMultipart {
  constructor(contentType, limits = BODY_LIMITS) {
    this.limits = limits;
    this.form = { fields: {}, files: {}, order: [] };
    const boundary = headerParameter(contentType, 'boundary');
    if (!boundary) throw new SyntaxError('The multipart body names no boundary');
    this.delimiter = Buffer.from(`\r\n--${boundary}`);
    // the first delimiter comes without the line break before it
    this.buffer = Buffer.from('\r\n');
    this.state = 'preamble';
    this.part = null;
  }

  push(chunk) {
    this.buffer = this.buffer.length ? Buffer.concat([this.buffer, chunk]) : chunk;
    for (;;) {
      const buffer = this.buffer;
      if (this.state === 'preamble' || this.state === 'body') {
        const at = buffer.indexOf(this.delimiter);
        if (at < 0) {
          const keep = Math.min(buffer.length, this.delimiter.length - 1);
          if (this.state === 'body') this.data(buffer.subarray(0, buffer.length - keep));
          this.buffer = buffer.subarray(buffer.length - keep);
          return;
        }
        if (this.state === 'body') {
          this.data(buffer.subarray(0, at));
          this.finishPart();
        }
        this.buffer = buffer.subarray(at + this.delimiter.length);
        this.state = 'boundary';
      } else if (this.state === 'boundary') {
        if (buffer.length < 2) return;
        if (buffer[0] === 0x2d && buffer[1] === 0x2d) {
          this.state = 'end';
          continue;
        }
        const eol = buffer.indexOf('\r\n');
        if (eol < 0) {
          if (buffer.length > 1024) throw new SyntaxError('A multipart boundary line never ends');
          return;
        }
        this.buffer = buffer.subarray(eol + 2);
        this.state = 'headers';
      } else if (this.state === 'headers') {
        // a part without headers has its blank line at once
        const bare = buffer.subarray(0, 2).equals(CRLF);
        const end = bare ? 0 : buffer.indexOf('\r\n\r\n');
        if (end < 0) {
          if (buffer.length > 64 * 1024)
            throw new SyntaxError('A multipart part has endless headers');
          return;
        }
        this.startPart(buffer.toString('utf8', 0, end));
        this.buffer = buffer.subarray(bare ? 2 : end + 4);
        this.state = 'body';
      } else {
        this.buffer = EMPTY; // the epilogue
        return;
      }
    }
  }

  startPart(headerText) {
    const headers = new Map();
    for (const line of headerText.split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0)
        headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
    }
    const disposition = headers.get('content-disposition') ?? '';
    this.part = {
      name: headerParameter(disposition, 'name') ?? '',
      filename: headerParameter(disposition, 'filename'),
      type: headers.get('content-type') ?? 'text/plain',
      size: 0,
      chunks: [],
    };
  }

  data(bytes) {
    const part = this.part;
    if (!bytes.length) return;
    part.size += bytes.length;
    if (part.filename === undefined) {
      if (part.size > this.limits.maxValueBytes)
        throw new BodyTooLarge(
          `the form field "${part.name}" is longer than ${mebibytes(this.limits.maxValueBytes)}`,
        );
    } else if (part.size > this.limits.keepBytes) {
      part.chunks = null;
      return;
    }
    part.chunks.push(bytes);
  }

  finishPart() {
    const { name, filename, type, size, chunks } = this.part;
    const text = chunks && Buffer.concat(chunks).toString('utf8');
    this.form.order.push(name);
    if (filename === undefined) this.form.fields[name] = text;
    else this.form.files[name] = { name: filename, size, type, text };
    this.part = null;
  }

  end() {
    if (this.state !== 'end')
      throw new SyntaxError('The multipart body ends before its last boundary');
    return this.form;
  }
}

/**
 * Reads a request's body as it arrives. Answers {size, body, text, multipart}: body is the parsed
 * JSON (or the text, when a kept body is no JSON; null when empty), text the body as text when it
 * was kept, multipart the form of a multipart body (with `error` when it is broken). A body it
 * cannot take answers {size, refused: reason} at once; the rest of it is read and dropped. Fails
 * when the client goes away before the body's end.
 */
export function readBody(req, limits = BODY_LIMITS) {
  const type = req.headers['content-type'] ?? '';
  const isMultipart = /^multipart\/form-data\b/i.test(type);
  const declared = Number(req.headers['content-length']);
  return new Promise((resolve, reject) => {
    let settled = false;
    const settle = (f, value) => {
      if (settled) return;
      settled = true;
      f(value);
    };
    let size = 0;
    let kept = [];
    let reader = null;
    let broken = null;
    const refuse = (reason) => {
      kept = null;
      req.resume();
      settle(resolve, { size, refused: reason });
    };
    const tooLong = `the body is longer than ${mebibytes(limits.maxBodyBytes)}`;
    if (declared > limits.maxBodyBytes) refuse(tooLong);
    try {
      reader = isMultipart
        ? new IncrementalMultipart(type, limits)
        : new IncrementalJson(limits.maxValueBytes);
    } catch (error) {
      broken = error;
    }
    req.on('data', (chunk) => {
      if (settled) return;
      size += chunk.length;
      if (size > limits.maxBodyBytes) return refuse(tooLong);
      if (kept && size <= limits.keepBytes) kept.push(chunk);
      else kept = null;
      if (broken) return;
      try {
        reader.push(chunk);
      } catch (error) {
        if (error instanceof BodyTooLarge) return refuse(error.message);
        broken = error;
      }
    });
    req.on('end', () => {
      if (settled) return;
      const text = kept ? Buffer.concat(kept).toString('utf8') : null;
      if (!broken) {
        try {
          const value = size === 0 && !isMultipart ? null : reader.end();
          if (isMultipart)
            return settle(resolve, { size, body: null, text: null, multipart: value });
          return settle(resolve, { size, body: value, text: text ?? (size === 0 ? '' : null) });
        } catch (error) {
          broken = error;
        }
      }
      if (isMultipart) {
        const multipart = reader?.form ?? { fields: {}, files: {}, order: [] };
        return settle(resolve, {
          size,
          body: null,
          text: null,
          multipart: { ...multipart, error: broken.message },
        });
      }
      // Text that is no JSON is kept as text, as long as it is short enough to be one.
      if (text !== null) return settle(resolve, { size, body: text, text });
      settle(resolve, {
        size,
        refused: `the body is no JSON and longer than ${mebibytes(limits.keepBytes)}`,
      });
    });
    req.on('error', (error) => settle(reject, error));
    req.on('close', () => {
      if (!req.complete)
        settle(reject, new Error('The client went away before the end of its body'));
    });
  });
}

const PIECE_BYTES = 1 << 20;

// The JSON text of a value as a series of texts: an outer object's members and the elements of an
// outer array or of an array member are written one by one.
function* jsonPieces(value, depth = 0) {
  if (depth < 2 && Array.isArray(value)) {
    yield '[';
    for (let i = 0; i < value.length; i++) {
      if (i > 0) yield ',';
      if (value[i] === undefined || typeof value[i] === 'function') yield 'null';
      else yield* jsonPieces(value[i], depth + 1);
    }
    yield ']';
  } else if (
    depth < 2 &&
    value !== null &&
    typeof value === 'object' &&
    Object.getPrototypeOf(value) === Object.prototype &&
    typeof value.toJSON !== 'function'
  ) {
    yield '{';
    let first = true;
    for (const [key, member] of Object.entries(value)) {
      if (member === undefined || typeof member === 'function' || typeof member === 'symbol')
        continue;
      yield `${first ? '' : ','}${JSON.stringify(key)}:`;
      first = false;
      yield* jsonPieces(member, depth + 1);
    }
    yield '}';
  } else yield JSON.stringify(value);
}

/** Ends `res` with the JSON of `payload` (a text as it is, nothing for undefined), a long one in
 * pieces; stops when the client goes away. */
export async function writeJson(res, payload) {
  if (payload === undefined) return res.end('');
  if (typeof payload === 'string') return res.end(payload);
  let text = '';
  for (const piece of jsonPieces(payload)) {
    text += piece;
    if (text.length < PIECE_BYTES) continue;
    if (res.destroyed) return;
    // Whichever of the two comes first ends the wait; the other listener goes with it, or a
    // long reply to a slow reader would leave one behind at every wait.
    if (!res.write(text))
      await new Promise((resolve) => {
        const done = () => {
          res.off('drain', done);
          res.off('close', done);
          resolve();
        };
        res.once('drain', done);
        res.once('close', done);
      });
    text = '';
  }
  if (!res.destroyed) res.end(text);
}
