// Audits the built Lurvenko archive with the same checks as the Doppelkopf one:
// every region, group, font, sound, music track, text key and name list the
// program asks for, 32 faces in each of the 13 card sets, and a contact sheet.

#define AUDIT_PROGRAM "lurvenko"
#define AUDIT_ARCHIVE "skat.gob"
#define AUDIT_LISTS "/skat/data/audit/"
#define AUDIT_SCREENS "/skat/data/screens"
#define AUDIT_FACES_PER_SET 32
#define AUDIT_SOUND_ITEMS (6u + 0u + 3u)
#define AUDIT_DOPPELKOPF 0
// Its own test names beside the Doppelkopf audit.
#define DataAudit SkatDataAudit

#include "../data/data_audit_test.cpp"
