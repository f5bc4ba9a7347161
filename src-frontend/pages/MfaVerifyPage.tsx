import { useEffect, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { useAuthStore } from '../client/authStore';
import { FormError, SubmitButton, failureText } from './formParts';

const MODES = {
  authenticator: {
    heading: 'Two-Factor Authentication',
    text: 'Enter the 6-digit code from your authenticator app.',
    label: 'Verification Code',
    placeholder: '000000',
    switchLabel: 'Use a recovery code instead',
  },
  recovery: {
    heading: 'Recovery Code',
    text: 'Enter one of your recovery codes.',
    label: 'Recovery Code',
    placeholder: 'xxxx-xxxx-xxxx',
    switchLabel: 'Use authenticator code instead',
  },
} as const;

export function MfaVerifyPage() {
  const mfaPending = useAuthStore((s) => s.mfaPending);
  const completeMfa = useAuthStore((s) => s.completeMfa);
  const completeMfaRecovery = useAuthStore((s) => s.completeMfaRecovery);
  const clearMfaPending = useAuthStore((s) => s.clearMfaPending);
  const navigate = useNavigate();
  const [recovery, setRecovery] = useState(false);
  const [code, setCode] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!mfaPending) navigate('/login', { replace: true });
  }, [mfaPending, navigate]);

  if (!mfaPending) return null;
  const mode = recovery ? MODES.recovery : MODES.authenticator;

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    setBusy(true);
    try {
      await (recovery ? completeMfaRecovery(code) : completeMfa(code));
      navigate('/dashboard');
    } catch (failure) {
      setError(failureText(failure, 'Verification failed'));
    } finally {
      setBusy(false);
    }
  };

  const switchMode = () => {
    setRecovery(!recovery);
    setCode('');
    setError('');
  };

  const backToLogin = () => {
    clearMfaPending();
    navigate('/login');
  };

  return (
    <div className="auth-form">
      <h2>{mode.heading}</h2>
      <p className="text-muted">{mode.text}</p>
      <FormError text={error} />
      <form onSubmit={onSubmit}>
        <div className="form-group">
          <label htmlFor="code">{mode.label}</label>
          <input
            id="code"
            type="text"
            required
            autoFocus
            autoComplete="one-time-code"
            placeholder={mode.placeholder}
            value={code}
            onChange={(e) => setCode(e.target.value)}
          />
        </div>
        <SubmitButton busy={busy}>Verify</SubmitButton>
      </form>
      <div className="auth-links">
        <button type="button" className="link-button" onClick={switchMode}>
          {mode.switchLabel}
        </button>
        <button type="button" className="link-button" onClick={backToLogin}>
          Back to login
        </button>
      </div>
    </div>
  );
}
