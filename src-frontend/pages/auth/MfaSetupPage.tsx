import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { failureText } from '../../client/failureText';
import { useConfirmMfaSetup, useMfaSetup } from '../../api/authMutations';
import { Spinner } from '../../components/Spinner';
import { Field } from '../../components/FormField';
import { FormError, SubmitButton, useRequestState } from '../shared/formParts';

const CODE_LENGTH = 6;

export function MfaSetupPage() {
  const navigate = useNavigate();
  const creation = useMfaSetup();
  const confirmation = useConfirmMfaSetup();
  const [confirmed, setConfirmed] = useState(false);
  const [code, setCode] = useState('');
  const request = useRequestState('Invalid code');
  const requested = useRef(false);
  const create = creation.mutate;

  // One secret per visit: a second mount in development asks for none.
  useEffect(() => {
    if (requested.current) return;
    requested.current = true;
    create();
  }, [create]);

  const setup = creation.data;
  const loadError = creation.error
    ? failureText(creation.error, { fallback: 'Failed to initialize MFA setup' })
    : '';

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void request.run(async () => {
      await confirmation.mutateAsync(code);
      setConfirmed(true);
    });
  };

  if (!setup) {
    return (
      <div className="auth-form">
        <h2>Setting Up MFA</h2>
        {loadError ? <FormError text={loadError} /> : <Spinner />}
      </div>
    );
  }

  if (confirmed) {
    return (
      <div className="auth-form">
        <h2>Save Recovery Codes</h2>
        <p>
          Store these recovery codes in a safe place. Each code can be used once to access your
          account if you lose your authenticator device. These will not be shown again.
        </p>
        <div className="recovery-codes">
          {(setup.recovery_codes ?? []).map((recoveryCode, i) => (
            <div key={i} className="recovery-code">
              {recoveryCode}
            </div>
          ))}
        </div>
        <button
          type="button"
          className="btn btn-primary btn-full"
          onClick={() => navigate('/dashboard')}
        >
          I've saved my recovery codes
        </button>
      </div>
    );
  }

  return (
    <div className="auth-form">
      <h2>Set Up Two-Factor Authentication</h2>
      <p>
        Scan this QR code with your authenticator app (Google Authenticator, Authy, etc.), then
        enter the 6-digit code below.
      </p>
      <FormError text={request.error} />
      <div className="qr-code-container">
        <img src={setup.qr_code_url} alt="MFA QR Code" className="qr-code" />
      </div>
      <details className="manual-entry">
        <summary>Can't scan? Enter manually</summary>
        <code className="mfa-secret">{setup.secret}</code>
      </details>
      <form onSubmit={onSubmit}>
        <Field
          id="mfaCode"
          label="Verification Code"
          type="text"
          placeholder="000000"
          maxLength={CODE_LENGTH}
          autoComplete="one-time-code"
          value={code}
          onValue={setCode}
        />
        <SubmitButton busy={request.busy} disabled={code.length !== CODE_LENGTH}>
          Verify &amp; Enable MFA
        </SubmitButton>
      </form>
    </div>
  );
}
