#pragma once
// Where a meld laid on the table goes: where it was put, unless it would
// cover another meld or a freed joker; then the nearest place where it
// covers none.

class KarteKiv;
class RommeKiv;

// Moves the table meld of `card` (every card of its group, at `speed`) by
// the shortest shift that leaves it inside the table area, off the stock and
// the discard pile, and over no other meld or single table card. A table with no such place
// leaves it where it is. The same cards in the same places give the same
// shift on every machine.
void fitMeldOnTable(RommeKiv& game, KarteKiv* card, float speed);
