import { useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useConfirmPasswordReset } from '../../api/authMutations';
import { useRequestState } from '../shared/formParts';
import { AuthForm, PasswordField } from './AuthForm';
import { MIN_PASSWORD_LENGTH } from './RegisterPage';

export function ResetPasswordPage() {
  const [params] = useSearchParams();
  const token = params.get('token') ?? '';
  const navigate = useNavigate();
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const request = useRequestState('Password reset failed');
  const confirmReset = useConfirmPasswordReset();

  if (!token) {
    return (
      <div className="auth-form">
        <h2>Invalid Reset Link</h2>
        <p className="text-muted">This password reset link is invalid or has expired.</p>
      </div>
    );
  }

  const onSubmit = () => {
    if (password !== confirm) return request.setError('Passwords do not match');
    void request.run(async () => {
      await confirmReset.mutateAsync({ token, new_password: password });
      navigate('/login');
    });
  };

  return (
    <AuthForm
      title="Set New Password"
      request={request}
      submitLabel="Reset Password"
      onSubmit={onSubmit}
    >
      <PasswordField
        id="password"
        label="New Password"
        minLength={MIN_PASSWORD_LENGTH}
        value={password}
        onValue={setPassword}
      />
      <PasswordField id="confirm" label="Confirm Password" value={confirm} onValue={setConfirm} />
    </AuthForm>
  );
}
