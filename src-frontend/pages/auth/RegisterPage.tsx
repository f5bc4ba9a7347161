import { useState } from 'react';
import { Link, useNavigate } from 'react-router';
import type { RoleIntent } from '../../client/authApi';
import { useRegister } from '../../api/authMutations';
import { useRequestState } from '../shared/formParts';
import { AuthForm, EmailField, PasswordField } from './AuthForm';

export const MIN_PASSWORD_LENGTH = 8;

const ROLES: Array<{ value: RoleIntent; label: string; hint: string }> = [
  { value: 'driver', label: 'Driver', hint: 'Upload and analyse your telemetry data' },
  { value: 'coach', label: 'Coach', hint: "Access and analyse your drivers' data" },
];

export function RegisterPage() {
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [role, setRole] = useState<RoleIntent>('driver');
  const [registered, setRegistered] = useState(false);
  const request = useRequestState('Registration failed');
  const register = useRegister();

  const onSubmit = () => {
    if (password !== confirmPassword) return request.setError('Passwords do not match');
    if (password.length < MIN_PASSWORD_LENGTH)
      return request.setError('Password must be at least 8 characters');
    void request.run(async () => {
      await register.mutateAsync({ email, password, role_intent: role });
      setRegistered(true);
    });
  };

  if (registered) {
    return (
      <div className="auth-form">
        <h2>Check Your Email</h2>
        <p>
          We've sent a confirmation link to <strong>{email}</strong>. Please check your email and
          click the link to verify your account.
        </p>
        {/* The form is gone: its one action takes the focus, so Enter keeps working. */}
        <button
          type="button"
          className="btn btn-primary btn-full"
          autoFocus
          onClick={() => navigate('/login')}
        >
          Back to Login
        </button>
      </div>
    );
  }

  return (
    <AuthForm
      title="Create Account"
      request={request}
      submitLabel="Create Account"
      onSubmit={onSubmit}
      links={<Link to="/login">Already have an account? Sign in</Link>}
    >
      <EmailField value={email} onValue={setEmail} />
      <PasswordField
        id="password"
        label="Password"
        minLength={MIN_PASSWORD_LENGTH}
        value={password}
        onValue={setPassword}
      />
      <PasswordField
        id="confirmPassword"
        label="Confirm Password"
        value={confirmPassword}
        onValue={setConfirmPassword}
      />
      <div className="form-group">
        <label>Account Type</label>
        <div className="radio-group">
          {ROLES.map((choice) => (
            <label key={choice.value} className="radio-label">
              <input
                type="radio"
                name="role"
                value={choice.value}
                checked={role === choice.value}
                onChange={() => setRole(choice.value)}
              />
              <span>{choice.label}</span>
              <small>{choice.hint}</small>
            </label>
          ))}
        </div>
      </div>
    </AuthForm>
  );
}
