import { useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router';
import { useAuthStore } from '../client/authStore';
import { ShellHttpError } from '../client/shellHttp';
import { Field, FormError, SubmitButton, useRequestState } from './formParts';

export function LoginPage() {
  const login = useAuthStore((s) => s.login);
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const request = useRequestState('Login failed');

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void request.run(async () => {
      try {
        const { mfa_required } = await login(email, password);
        navigate(mfa_required ? '/mfa-verify' : '/dashboard');
      } catch (failure) {
        // The service was never reached: the shell's text names the address that failed.
        if (!(failure instanceof ShellHttpError)) throw failure;
        request.setError(`Login failed: ${failure.message}`);
      }
    });
  };

  return (
    <div className="auth-form">
      <h2>Sign In</h2>
      <FormError text={request.error} />
      <form onSubmit={onSubmit}>
        <Field
          id="email"
          label="Email"
          type="email"
          required
          autoFocus
          value={email}
          onValue={setEmail}
        />
        <Field
          id="password"
          label="Password"
          type="password"
          required
          value={password}
          onValue={setPassword}
        />
        <SubmitButton busy={request.busy}>Sign In</SubmitButton>
      </form>
      <div className="auth-links">
        <Link to="/register">Create account</Link>
        <Link to="/forgot-password">Forgot password?</Link>
      </div>
    </div>
  );
}
