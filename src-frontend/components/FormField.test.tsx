// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Field } from './FormField';

afterEach(cleanup);

describe('Field', () => {
  // The mark is the style sheet's: a mark in the text would change the label that people read
  // and that the field is found by.
  it.each([true, false])('a field marked %s keeps its label as the text', (marked) => {
    render(<Field id="name" label="Session Name" marked={marked} value="" onValue={() => {}} />);
    const label = document.querySelector('label[for="name"]')!;
    expect(label.textContent).toBe('Session Name');
    expect(label.classList.contains('required-label')).toBe(marked);
    expect(screen.getByLabelText('Session Name').id).toBe('name');
  });
});
