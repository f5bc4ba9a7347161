import { useState, type FormEvent } from 'react';
import { Link } from 'react-router';
import { authApi } from '../client/authApi';
import { FormError, SubmitButton, failureText } from './formParts';

export function ForgotPasswordPage() {
  const [email, setEmail] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState(false);

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    setBusy(true);
    try {
      await authApi.requestPasswordReset({ email });
      setSent(true);
    } catch (failure) {
      setError(failureText(failure, 'Failed to send reset email'));
    } finally {
      setBusy(false);
    }
  };

  if (sent) {
    return (
      <div className="auth-form">
        <h2>Check Your Email</h2>
        <p>
          If an account exists with <strong>{email}</strong>, we've sent a password reset link.
        </p>
        <Link to="/login" className="btn btn-primary btn-full">
          Back to Login
        </Link>
      </div>
    );
  }

  return (
    <div className="auth-form">
      <h2>Reset Password</h2>
      <FormError text={error} />
      <form onSubmit={onSubmit}>
        <div className="form-group">
          <label htmlFor="email">Email</label>
          <input id="email" type="email" required autoFocus value={email} onChange={(e) => setEmail(e.target.value)} />
        </div>
        <SubmitButton busy={busy}>Send Reset Link</SubmitButton>
      </form>
      <div className="auth-links">
        <Link to="/login">Back to login</Link>
      </div>
    </div>
  );
}
