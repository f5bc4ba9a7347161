// The findings panel's one note form: which finding it is open on, its text, and the save.
import { useState } from 'react';
import { useAddAnnotation } from '../../api/analysisQueries';
import { failureText } from '../../client/failureText';
import type { NoteForm } from './FindingCard';

export function useNoteForm(sessionId: string): NoteForm {
  const [text, setText] = useState('');
  const [findingId, setFindingId] = useState<string | null>(null);
  const adding = useAddAnnotation(sessionId);
  return {
    text,
    findingId,
    setText,
    open: (id) => setFindingId(id),
    cancel: () => {
      setFindingId(null);
      setText('');
    },
    async save(id) {
      if (text.trim() === '') return;
      try {
        await adding.mutateAsync({ findingId: id, text });
        setText('');
        setFindingId(null);
      } catch (error) {
        window.alert(
          failureText(error, {
            fallback: 'Failed to add annotation',
            denied: 'annotate this session',
          }),
        );
      }
    },
  };
}
