import './styles/global.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <main className="placeholder">Korvin Telemetry</main>
  </StrictMode>,
);
