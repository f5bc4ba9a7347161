import { useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router';
import { authApi, type RoleIntent } from '../client/authApi';
import { FormError, SubmitButton, failureText } from './formParts';

const MIN_PASSWORD_LENGTH = 8;

export function RegisterPage() {
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [role, setRole] = useState<RoleIntent>('driver');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [registered, setRegistered] = useState(false);

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (password !== confirmPassword) {
      setError('Passwords do not match');
      return;
    }
    if (password.length < MIN_PASSWORD_LENGTH) {
      setError('Password must be at least 8 characters');
      return;
    }
    setBusy(true);
    try {
      await authApi.register({ email, password, role_intent: role });
      setRegistered(true);
    } catch (failure) {
      setError(failureText(failure, 'Registration failed'));
    } finally {
      setBusy(false);
    }
  };

  if (registered) {
    return (
      <div className="auth-form">
        <h2>Check Your Email</h2>
        <p>
          We've sent a confirmation link to <strong>{email}</strong>. Please check your email and click the link to
          verify your account.
        </p>
        <button type="button" className="btn btn-primary btn-full" onClick={() => navigate('/login')}>
          Back to Login
        </button>
      </div>
    );
  }

  return (
    <div className="auth-form">
      <h2>Create Account</h2>
      <FormError text={error} />
      <form onSubmit={onSubmit}>
        <div className="form-group">
          <label htmlFor="email">Email</label>
          <input id="email" type="email" required autoFocus value={email} onChange={(e) => setEmail(e.target.value)} />
        </div>
        <div className="form-group">
          <label htmlFor="password">Password</label>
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
          <label htmlFor="confirmPassword">Confirm Password</label>
          <input
            id="confirmPassword"
            type="password"
            required
            value={confirmPassword}
            onChange={(e) => setConfirmPassword(e.target.value)}
          />
        </div>
        <div className="form-group">
          <label>Account Type</label>
          <div className="radio-group">
            <label className="radio-label">
              <input type="radio" name="role" value="driver" checked={role === 'driver'} onChange={() => setRole('driver')} />
              <span>Driver</span>
              <small>Upload and analyse your telemetry data</small>
            </label>
            <label className="radio-label">
              <input type="radio" name="role" value="coach" checked={role === 'coach'} onChange={() => setRole('coach')} />
              <span>Coach</span>
              <small>Access and analyse your drivers' data</small>
            </label>
          </div>
        </div>
        <SubmitButton busy={busy}>Create Account</SubmitButton>
      </form>
      <div className="auth-links">
        <Link to="/login">Already have an account? Sign in</Link>
      </div>
    </div>
  );
}
