import { useState, type FormEvent } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { authApi } from '../client/authApi';
import { FormError, SubmitButton, failureText } from './formParts';

const MIN_PASSWORD_LENGTH = 8;

export function ResetPasswordPage() {
  const [params] = useSearchParams();
  const token = params.get('token') ?? '';
  const navigate = useNavigate();
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  if (!token) {
    return (
      <div className="auth-form">
        <h2>Invalid Reset Link</h2>
        <p className="text-muted">This password reset link is invalid or has expired.</p>
      </div>
    );
  }

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (password !== confirm) {
      setError('Passwords do not match');
      return;
    }
    setBusy(true);
    try {
      await authApi.confirmPasswordReset({ token, new_password: password });
      navigate('/login');
    } catch (failure) {
      setError(failureText(failure, 'Password reset failed'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="auth-form">
      <h2>Set New Password</h2>
      <FormError text={error} />
      <form onSubmit={onSubmit}>
        <div className="form-group">
          <label htmlFor="password">New Password</label>
          <input
            id="password"
            type="password"
            required
            minLength={MIN_PASSWORD_LENGTH}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </div>
        <div className="form-group">
          <label htmlFor="confirm">Confirm Password</label>
          <input id="confirm" type="password" required value={confirm} onChange={(e) => setConfirm(e.target.value)} />
        </div>
        <SubmitButton busy={busy}>Reset Password</SubmitButton>
      </form>
    </div>
  );
}
