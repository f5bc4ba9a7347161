import { useEffect, useRef, useState } from 'react';
import { Link } from 'react-router';
import { useRequestPasswordReset } from '../../api/authMutations';
import { useRequestState } from '../shared/formParts';
import { AuthForm, EmailField } from './AuthForm';

export function ForgotPasswordPage() {
  const [email, setEmail] = useState('');
  const [sent, setSent] = useState(false);
  const request = useRequestState('Failed to send reset email');
  const requestReset = useRequestPasswordReset();
  const backToLogin = useRef<HTMLAnchorElement>(null);
  // The form is gone once sent: its one action takes the focus, so Enter keeps working.
  useEffect(() => {
    if (sent) backToLogin.current?.focus();
  }, [sent]);

  const onSubmit = () => {
    void request.run(async () => {
      await requestReset.mutateAsync(email);
      setSent(true);
    });
  };

  if (sent) {
    return (
      <div className="auth-form">
        <h2>Check Your Email</h2>
        <p>
          If an account exists with <strong>{email}</strong>, we've sent a password reset link.
        </p>
        <Link to="/login" className="btn btn-primary btn-full" ref={backToLogin}>
          Back to Login
        </Link>
      </div>
    );
  }

  return (
    <AuthForm
      title="Reset Password"
      request={request}
      submitLabel="Send Reset Link"
      onSubmit={onSubmit}
      links={<Link to="/login">Back to login</Link>}
    >
      <EmailField value={email} onValue={setEmail} />
    </AuthForm>
  );
}
