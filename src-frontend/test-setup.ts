// The tests' time zone and locale are pinned in vite.config.ts; stop at once if they are not.
const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
const locale = new Intl.NumberFormat().resolvedOptions().locale;
if (zone !== 'Europe/Rome' || locale !== 'en-US')
  throw new Error(`tests need TZ Europe/Rome and locale en-US, not ${zone} and ${locale}`);

// findBy… and waitFor wait for what they look for; their bound only ends a test whose element
// never comes, and a loaded machine renders far slower than the default second allows.
import { configure } from '@testing-library/dom';
configure({ asyncUtilTimeout: 30_000 });
