import { useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { useLogin } from '../../api/authMutations';
import { useRequestState } from '../shared/formParts';
import { AuthForm, EmailField, PasswordField } from './AuthForm';

export function LoginPage() {
  const login = useLogin();
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const request = useRequestState('Login failed');

  const onSubmit = () => {
    void request.run(async () => {
      const { mfa_required } = await login.mutateAsync({ email, password });
      navigate(mfa_required ? '/mfa-verify' : '/dashboard');
    });
  };

  return (
    <AuthForm
      title="Sign In"
      request={request}
      submitLabel="Sign In"
      onSubmit={onSubmit}
      links={
        <>
          <Link to="/register">Create account</Link>
          <Link to="/forgot-password">Forgot password?</Link>
        </>
      }
    >
      <EmailField value={email} onValue={setEmail} />
      <PasswordField id="password" label="Password" value={password} onValue={setPassword} />
    </AuthForm>
  );
}
