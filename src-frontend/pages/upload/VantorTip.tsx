// How to get a file the page can read out of the maker's camera logger.
export function VantorTip() {
  return (
    <details className="vantor-tip">
      <summary>Using an VANTOR Vidrel?</summary>
      <p>
        Vidrel records video &amp; telemetry as <strong>.fof</strong> files which cannot be opened
        directly.{'  '}You need to <strong>export a .drk file</strong> from Gantrix 3:
      </p>
      <ol>
        <li>
          Open <strong>Gantrix 3</strong> and download / import the session from the Vidrel SD card.
        </li>
        <li>Open the session in Gantrix 3’s analysis view.</li>
        <li>
          Go to <strong>File → Export</strong> and choose <strong>DRK</strong> format.
        </li>
        <li>
          Upload the exported <code>.drk</code> file here.
        </li>
      </ol>
      <p>
        <em>Tip:</em> If you have a standalone VANTOR data logger (e.g. Vantor Solo, Vantor Evo,
        Vantor Pista), you can upload the <code>.xrk</code> file directly from the GNX3 database
        folder (typically <code>C:\VANTOR_SPORT\Gantrix3\user\data\</code>).
      </p>
    </details>
  );
}
