import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { useAuthStore } from '../../client/authStore';
import { useSecondFactor } from '../../api/authMutations';
import { Field } from '../../components/FormField';
import { FormError, SubmitButton, useRequestState } from '../shared/formParts';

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
  const signedIn = useAuthStore((s) => s.isAuthenticated);
  const secondFactor = useSecondFactor();
  const clearMfaPending = useAuthStore((s) => s.clearMfaPending);
  const navigate = useNavigate();
  const [recovery, setRecovery] = useState(false);
  const [code, setCode] = useState('');
  const request = useRequestState('Verification failed');

  // Set while this page completes the second factor: its success ends the pending state.
  const completing = useRef(false);
  // No second factor pending: the sign-in it belonged to has ended, or this page has just
  // completed it.
  useEffect(() => {
    if (!mfaPending)
      navigate(completing.current && signedIn ? '/dashboard' : '/login', { replace: true });
  }, [mfaPending, signedIn, navigate]);

  if (!mfaPending) return null;
  const mode = recovery ? MODES.recovery : MODES.authenticator;

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void request.run(async () => {
      // A success ends the pending second factor, and the page then goes on to /dashboard.
      completing.current = true;
      try {
        await secondFactor.mutateAsync({ code, recovery });
      } catch (failure) {
        completing.current = false;
        throw failure;
      }
    });
  };

  const switchMode = () => {
    setRecovery(!recovery);
    setCode('');
    request.setError('');
  };

  const backToLogin = () => {
    clearMfaPending();
    navigate('/login');
  };

  return (
    <div className="auth-form">
      <h2>{mode.heading}</h2>
      <p className="text-muted">{mode.text}</p>
      <FormError text={request.error} />
      <form onSubmit={onSubmit}>
        {/* A new field per mode, so switching puts the focus back in it. */}
        <Field
          key={recovery ? 'recovery' : 'authenticator'}
          id="code"
          label={mode.label}
          type="text"
          required
          autoFocus
          autoComplete="one-time-code"
          placeholder={mode.placeholder}
          value={code}
          onValue={setCode}
        />
        <SubmitButton busy={request.busy}>Verify</SubmitButton>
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
