import type cs from '../cs/checklist';

export default {
  'checklist.denni': 'Daily',
  'checklist.tydenni': 'Weekly',
  'checklist.hotovo': '{hotovo} of {celkem} done',
  'checklist.resetZa': 'Reset {kdy}',
  'checklist.nahoru': 'Move up',
  'checklist.dolu': 'Move down',
  'checklist.prejmenovat': 'Rename',
  'checklist.smazat': 'Delete',
  'checklist.ulozit': 'Save',
  'checklist.zrusit': 'Cancel',
  'checklist.skryt': 'Hide',
  'checklist.skrytTip': "Hide a task you don't do",
  'checklist.skryte': 'Hidden tasks ({n})',
  'checklist.zobrazit': 'Show',
  'checklist.pridat': 'Add your own task',
  'checklist.novy': 'Task name',
  'checklist.pridatUkol': 'Add task'
} satisfies Record<keyof typeof cs, string>;
