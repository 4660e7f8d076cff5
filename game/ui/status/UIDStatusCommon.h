#pragma once
// What the status menu's pages share besides the screen conventions: the help text of the
// column pages, the asking for their pictures' and models' files and the constant scales of
// layout bones that enlarge the entry under the cursor.
class CBone;
struct SLoadOne;

// The help text of the status menu's column pages: size 16 at (36, 152) for the rival
// characters, else at (292, screen row 308 + 16).
void UidDrawColumnHelp(int message);
// Asks for a logical file into *record: false where the installation has no file for the number
// (the page fails, since waiting for it would keep the menu open for ever); else true, *record
// left null while no load record is free (asked for again next frame).
bool UidRequestFile(int number, SLoadOne** record);
// The constant x- and y-scale of a layout bone (the bones of layouts without a motion).
void UidSetBoneScale(CBone* bone, float x, float y);
// A menu index's entry bone: enlarged (1.2 across, 1.5 up) under the cursor, else at rest.
void UidScaleIndexEntry(CBone* bone, bool lit);
