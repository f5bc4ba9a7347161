// The block every sign-in and account form shares: heading, error line, fields, submit button
// and the links under the card.
import type { FormEvent, ReactNode } from 'react';
import { Field } from '../../components/FormField';
import { FormError, SubmitButton } from '../shared/formParts';

interface Props {
  title: string;
  request: { error: string; busy: boolean };
  submitLabel: string;
  /** Called without the browser's own form navigation. */
  onSubmit(): void;
  links?: ReactNode;
  children: ReactNode;
}

export function AuthForm({ title, request, submitLabel, onSubmit, links, children }: Props) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <div className="auth-form">
      <h2>{title}</h2>
      <FormError text={request.error} />
      <form onSubmit={submit}>
        {children}
        <SubmitButton busy={request.busy}>{submitLabel}</SubmitButton>
      </form>
      {links && <div className="auth-links">{links}</div>}
    </div>
  );
}

/** The e-mail field the forms open with. */
export function EmailField({ value, onValue }: { value: string; onValue(value: string): void }) {
  return (
    <Field
      id="email"
      label="Email"
      type="email"
      required
      autoFocus
      value={value}
      onValue={onValue}
    />
  );
}

/** A password field; `minLength` where a new password is chosen. */
export function PasswordField({
  id,
  label,
  value,
  onValue,
  minLength,
}: {
  id: string;
  label: string;
  value: string;
  onValue(value: string): void;
  minLength?: number;
}) {
  return (
    <Field
      id={id}
      label={label}
      type="password"
      required
      minLength={minLength}
      value={value}
      onValue={onValue}
    />
  );
}
