// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Field } from './FormField';

afterEach(cleanup);

describe('Field', () => {
  it('a required field is labelled by its label alone', () => {
    render(<Field id="name" label="Session Name" required value="" onValue={() => {}} />);
    expect(document.querySelector('label[for="name"]')!.textContent).toBe('Session Name');
    const field = screen.getByLabelText('Session Name');
    expect([field.id, (field as HTMLInputElement).required]).toEqual(['name', true]);
  });
});
