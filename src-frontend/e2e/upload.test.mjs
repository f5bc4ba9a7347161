// The upload page in Chromium against FakeTelemetryService, with the FakeBridge playing the
// shell's open dialog, file read and the logger-file import.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { DRIVER, pathOf, startWorld, waitFor } from './support/harness.mjs';

const NIL = '00000000-0000-0000-0000-000000000000';
const RECORD = {
  filename: 'lap\\one.xrk',
  sample_rate: 10.0,
  duration_seconds: 125.25,
  start_time: '2026-03-14T10:00:00Z',
  channels: { speed: 'GPS Speed' },
  device_info: { device: 'Logger X', format: 'xrk', source_file: '/home/u/lap\\one.xrk' },
  g_force_source: 'estimated_gps',
  data: Array.from({ length: 1253 }, (_, i) => ({ timestamp: i / 10, speed: 20 })),
};

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());
beforeEach(async () => {
  world.bridge.credentials.clear();
  world.bridge.fofSupported = true;
  world.bridge.dialogAnswers.length = 0;
  world.service.sessions.clear();
  world.service.sessions.addCircuit({ id: 'spa', name: 'Spa' });
  await world.goto('/login');
  await world.signIn(DRIVER);
  await world.page.waitForURL('**/dashboard');
  await world.page.waitForSelector('.sidebar .user-email');
  await world.page.evaluate(() => localStorage.clear());
  await world.page.click('.nav-item:text("Upload VBO")');
  await world.page.waitForSelector('#circuit option[value="spa"]', { state: 'attached' });
  world.service.log.length = 0;
});

const page = () => world.page;
const uploads = () => world.service.log.filter((e) => e.path.startsWith('/telemetry/upload'));

async function fillForm() {
  await page().selectOption('#circuit', 'spa');
  await page().fill('#car', 'MX-5');
}

describe('upload page', () => {
  test('a logger file from the dialog is parsed locally, posted as JSON, with progress, then opened', async () => {
    const path = '/home/u/lap\\one.xrk';
    world.bridge.dialogAnswers.push(path);
    world.bridge.parsedFiles.set(path, RECORD);
    assert.equal(
      await page().textContent('.drop-prompt'),
      'Drop your .vbo / .xrk / .drk file here or click to browse',
    );
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    assert.equal(await page().textContent('.file-name'), 'lap\\one.xrk');
    assert.equal(
      await page().textContent('.parse-success'),
      'Parsed 1,253 data points (125.3s, 10 Hz) from Logger X',
    );
    assert.equal(await page().inputValue('#name'), 'lap\\one');
    await fillForm();
    await page().click('#smoothing-context');
    await page().selectOption('#smoothing-context', 'driving_style');
    const release = world.service.holdNext('/telemetry/upload-parsed');
    await page().click('button[type=submit]');
    await page().waitForSelector('button[type=submit]:has-text("Sending Parsed Data…")');
    await page().waitForSelector('.ws-progress-message:text("Preparing upload…")');
    await waitFor(() => world.service.openSockets() > 0);
    world.service.sendProgress({ event: 'upload:started', session_id: NIL, data: {} });
    world.service.sendProgress({
      event: 'upload:progress',
      session_id: NIL,
      data: { message: 'Storing samples', percent: 40 },
    });
    await page().waitForSelector('.ws-progress-message:text("Storing samples")');
    assert.equal(await page().textContent('.ws-progress-percent'), '40%');
    release();
    await page().waitForURL('**/sessions/*');
    const [entry] = uploads();
    assert.equal(
      `${entry.path}${entry.query}`,
      '/telemetry/upload-parsed?circuit_id=spa&process_smoothing=true&process_position=true&smoothing_context=driving_style&name=lap%5Cone&car=MX-5&date=' +
        new Date().toISOString().slice(0, 10),
    );
    assert.equal(entry.bodyText, JSON.stringify(RECORD));
    const id = decodeURIComponent(pathOf(page()).split('/').pop());
    assert.ok(world.service.sessions.records.has(id));
    // On Linux a "\" belongs to the file name: the folder is cut at the last "/".
    assert.equal(await page().evaluate((k) => localStorage.getItem(k), `vboDir:${id}`), '/home/u');
    const parse = world.bridge.calls.filter((c) => c.cmd === 'parse_fof_file').at(-1).args;
    assert.deepEqual(
      { ...parse, importId: typeof parse.importId },
      {
        filePath: path,
        holdRecord: true,
        importId: 'number',
      },
    );
    // Sent, the record is released.
    await waitFor(() => world.bridge.heldRecords.size === 0);
  });

  test('a long upload: progress and cancel in view, the record out until the service answers', async () => {
    const path = '/home/u/two hours.xrk';
    world.bridge.dialogAnswers.push(path);
    world.bridge.parsedFiles.set(path, RECORD);
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    await fillForm();
    const release = world.service.holdNext('/telemetry/upload-parsed');
    try {
      // The user scrolls down to the button; what the upload shows lies below it.
      await page().locator('button[type=submit]').scrollIntoViewIfNeeded();
      await page().click('button[type=submit]');
      await page().waitForSelector('.upload-cancel');
      const inView = (selector) =>
        page().$eval(selector, (e) => {
          const box = e.getBoundingClientRect();
          return box.top >= 0 && box.bottom <= window.innerHeight;
        });
      await waitFor(async () => (await inView('.ws-progress')) && (await inView('.upload-cancel')));
      const fetch = world.bridge.calls.find(
        (c) => c.cmd === 'plugin:http|fetch' && c.args.clientConfig.heldBody !== undefined,
      );
      assert.equal(fetch.args.clientConfig.replyTimeout, 600000);
      const tell = (sent) =>
        page().evaluate(
          ([id, message]) => window.__pacewiseChannel(id, message),
          [fetch.args.clientConfig.onProgress, { sent, total: 332923494 }],
        );
      await tell(289643440);
      await page().waitForSelector(
        '.ws-progress-message:text("Sending parsed data… 276.2 of 317.5 MiB")',
      );
      assert.equal(await page().textContent('.ws-progress-percent'), '87%');
      await tell(332923494);
      await page().waitForSelector(
        '.ws-progress-message:text("Sent 317.5 MiB — waiting for the service to answer…")',
      );
      assert.equal(await page().textContent('.ws-progress-percent'), '100%');
    } finally {
      release();
    }
    await page().waitForURL('**/sessions/*');
  });

  test('an upload the shell cannot deliver reads "Upload failed"', async () => {
    world.bridge.dialogAnswers.push('/home/u/gone.xrk');
    world.bridge.parsedFiles.set('/home/u/gone.xrk', RECORD);
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    await fillForm();
    world.bridge.serviceUnreachable = true;
    try {
      await page().click('button[type=submit]');
      await page().waitForSelector('.alert-error');
      await waitFor(() => page().$eval('.alert-error', (e) => e.getBoundingClientRect().top > -1));
      assert.equal(await page().textContent('.alert-error'), 'Upload failed');
    } finally {
      world.bridge.serviceUnreachable = false;
    }
    // The failed upload kept its record for another try; leaving the page releases it.
    await page().click('.nav-item:text("Dashboard")');
    await waitFor(() => world.bridge.heldRecords.size === 0);
  });

  test('a running parse shows its steps and can be cancelled; its late record is released', async () => {
    const path = '/home/u/long.xrk';
    world.bridge.parsedFiles.set(path, RECORD);
    world.bridge.dialogAnswers.push(path);
    let open;
    const releasesBefore = world.bridge.commands('release_parsed_record').length;
    world.bridge.parseGate = new Promise((resolve) => (open = resolve));
    try {
      await page().click('.drop-zone');
      await page().waitForSelector('.parse-status:text("Parsing with VANTOR Kelvane…")');
      const { importId } = world.bridge.calls.filter((c) => c.cmd === 'parse_fof_file').at(-1).args;
      // What the program sends on the import's channel.
      await page().evaluate(
        ([id, step]) => window.__pacewiseChannel(id, step),
        [importId, { percent: 60, message: 'Reading the channels…' }],
      );
      await page().waitForSelector('.drop-zone .ws-progress-message:text("Reading the channels…")');
      assert.equal(await page().textContent('.drop-zone .ws-progress-percent'), '60%');
      await page().click('.parse-cancel');
      await page().waitForSelector('.drop-prompt');
      assert.deepEqual(
        world.bridge.calls.filter((c) => c.cmd === 'cancel_fof_import').at(-1).args,
        {
          importId,
        },
      );
      assert.equal(await page().isDisabled('button[type=submit]'), true);
      open();
      await waitFor(
        () =>
          world.bridge.commands('release_parsed_record').length === releasesBefore + 1 &&
          world.bridge.heldRecords.size === 0,
      );
      assert.equal(await page().$('.alert-error'), null);
    } finally {
      world.bridge.parseGate = null;
      open();
    }
  });

  test('a cancelled upload keeps the form and the held record for another try', async () => {
    const path = '/home/u/again.xrk';
    world.bridge.parsedFiles.set(path, RECORD);
    world.bridge.dialogAnswers.push(path);
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    await fillForm();
    const release = world.service.holdNext('/telemetry/upload-parsed');
    try {
      await page().click('button[type=submit]');
      await page().click('.upload-cancel');
      await page().waitForSelector('button[type=submit]:text("Upload & Process")');
      assert.equal(await page().$('.alert-error'), null);
      assert.equal(
        await page().textContent('.parse-success'),
        'Parsed 1,253 data points (125.3s, 10 Hz) from Logger X',
      );
      assert.equal(world.bridge.heldRecords.size, 1);
      assert.ok(world.bridge.commands('plugin:http|fetch_cancel').length > 0);
    } finally {
      release();
    }
  });

  test('a held record that is not sent is released when the page is left', async () => {
    const path = '/home/u/kept.xrk';
    world.bridge.parsedFiles.set(path, RECORD);
    world.bridge.dialogAnswers.push(path);
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    assert.equal(world.bridge.heldRecords.size, 1);
    await page().click('.nav-item:text("Dashboard")');
    await waitFor(() => world.bridge.heldRecords.size === 0);
  });

  test('an upload under way goes on when the page is left, and its session is shown', async () => {
    const path = '/home/u/sent.xrk';
    world.bridge.parsedFiles.set(path, RECORD);
    world.bridge.dialogAnswers.push(path);
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    await fillForm();
    const cancelsBefore = world.bridge.commands('plugin:http|fetch_cancel').length;
    const uploadsBefore = uploads().length;
    const release = world.service.holdNext('/telemetry/upload-parsed');
    try {
      await page().click('button[type=submit]');
      await waitFor(() => world.bridge.commands('plugin:http|fetch_send').length > 0);
      await page().click('.nav-item:text("Dashboard")');
      await page().waitForURL('**/dashboard');
    } finally {
      release();
    }
    await page().waitForURL('**/sessions/*');
    assert.equal(world.bridge.commands('plugin:http|fetch_cancel').length, cancelsBefore);
    assert.deepEqual(
      uploads()
        .slice(uploadsBefore)
        .map((e) => e.status),
      [201],
    );
  });

  test('a file dropped after a parse releases the held record', async () => {
    const path = '/home/u/replaced.xrk';
    world.bridge.parsedFiles.set(path, RECORD);
    world.bridge.dialogAnswers.push(path);
    await page().click('.drop-zone');
    await page().waitForSelector('.parse-success');
    await page().evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['[header]'], 'other.vbo'));
      document
        .querySelector('.drop-zone')
        .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    });
    await page().waitForSelector('.file-name:text("other.vbo")');
    await waitFor(() => world.bridge.heldRecords.size === 0);
  });

  test('a .vbo file from the dialog is sent multipart from where it lies', async () => {
    world.bridge.dialogAnswers.push('/srv/runs/quali.vbo');
    world.bridge.files.set('/srv/runs/quali.vbo', Buffer.from('[header]\nsats time lat\n'));
    await page().click('.drop-zone');
    await page().waitForSelector('.file-name:text("quali.vbo")');
    assert.equal(await page().textContent('.file-size'), '0.0 KB');
    await page().fill('#name', 'Quali 1');
    await fillForm();
    await page().click('.toggle-label:has-text("G-G Smoothing") input');
    await page().click('button[type=submit]');
    await page().waitForURL('**/sessions/*');
    const [entry] = uploads();
    assert.equal(
      `${entry.path}${entry.query}`,
      '/telemetry/upload?circuit_id=spa&process_position=true&smoothing_context=lap_comparison',
    );
    assert.deepEqual(entry.multipart.order, ['file', 'name', 'car', 'date']);
    assert.equal(entry.multipart.files.file.name, 'quali.vbo');
    assert.equal(entry.multipart.files.file.text, '[header]\nsats time lat\n');
    assert.equal(entry.multipart.fields.name, 'Quali 1');
    // The page never reads the file: the program holds it, framed, and sends it by its handle.
    assert.equal(world.bridge.commands('plugin:fs|read_file').length, 0);
    const held = world.bridge.calls.filter((c) => c.cmd === 'hold_file_body').at(-1);
    assert.equal(held.args.filePath, '/srv/runs/quali.vbo');
    const filters = world.bridge.calls.find((c) => c.cmd === 'plugin:dialog|open').args.options
      .filters;
    assert.deepEqual(
      filters.map((f) => f.name),
      ['Telemetry Files', 'VBO Files', 'VANTOR Data Files (XRK/DRK/XRZ)'],
    );
  });

  test('a dropped file goes multipart and stores no folder; another extension is refused', async () => {
    const drop = (name, text) =>
      page().evaluate(
        ([n, t]) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([t], n));
          document
            .querySelector('.drop-zone')
            .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
        },
        [name, text],
      );
    await drop('notes.txt', 'x');
    await page().waitForSelector('.alert-error:text("Please drop a .vbo, .xrk, or .drk file")');
    await drop('Evening.XRK', 'raw logger bytes');
    await page().waitForSelector('.file-name:text("Evening.XRK")');
    assert.equal(await page().$('.alert-error'), null);
    assert.equal(await page().inputValue('#name'), 'Evening');
    await fillForm();
    await page().click('button[type=submit]');
    await page().waitForURL('**/sessions/*');
    assert.equal(uploads()[0].multipart.files.file.text, 'raw logger bytes');
    assert.equal(
      world.bridge.calls.some(
        (c) => c.cmd === 'parse_fof_file' && c.args.filePath.endsWith('Evening.XRK'),
      ),
      false,
    );
    assert.deepEqual(await page().evaluate(() => Object.keys(localStorage)), []);
  });

  test('a failed parse shows its error and keeps the .vbo chosen before', async () => {
    world.bridge.dialogAnswers.push('/srv/a.vbo', '/srv/broken.drk');
    world.bridge.files.set('/srv/a.vbo', Buffer.alloc(2048));
    world.bridge.parsedFiles.set('/srv/broken.drk', {
      error: 'Failed to open the file: bad header',
    });
    await page().click('.drop-zone');
    await page().waitForSelector('.file-name:text("a.vbo")');
    await page().click('.drop-zone');
    await page().waitForSelector(
      '.alert-error:text("VANTOR file parsing failed: Failed to open the file: bad header")',
    );
    assert.equal(await page().textContent('.file-name'), 'a.vbo');
    assert.equal(await page().textContent('.file-size'), '2.0 KB');
    assert.equal(await page().isDisabled('button[type=submit]'), false);
  });

  test('a circuit list that fails to load is told until the next choice', async () => {
    world.service.failNext('/circuits/ids', 500, { body: { message: 'down' } });
    await page().click('.nav-item:text("Dashboard")');
    await page().click('.nav-item:text("Upload VBO")');
    await page().waitForSelector('.alert-error:text("Failed to load circuits")');
    assert.equal(await page().textContent('#circuit option[value=""]'), 'Select a circuit');
    assert.equal(await page().isDisabled('#circuit'), false);
    world.bridge.dialogAnswers.push('/srv/a.vbo');
    world.bridge.files.set('/srv/a.vbo', Buffer.from('x'));
    await page().click('.drop-zone');
    await page().waitForSelector('.file-name:text("a.vbo")');
    assert.equal(await page().$('.alert-error'), null);
  });

  test('a service refusal keeps the form for another try', async () => {
    world.bridge.dialogAnswers.push('/srv/a.vbo');
    world.bridge.files.set('/srv/a.vbo', Buffer.from('x'));
    world.service.failNext('/telemetry/upload', 413, { body: { message: 'File too large' } });
    await page().click('.drop-zone');
    await page().waitForSelector('.file-name:text("a.vbo")');
    await fillForm();
    await page().click('button[type=submit]');
    await page().waitForSelector('.alert-error:text("File too large")');
    assert.equal(pathOf(page()), '/upload');
    assert.equal(await page().inputValue('#car'), 'MX-5');
    assert.equal(await page().$('.ws-progress'), null);
  });
});
