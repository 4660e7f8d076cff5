#pragma once
// The load control around a test that loads a character's data as the game does: the globals the
// load starts from, the frames that bring a request in, and the release at the end.

namespace test {

// The globals a player's load starts from: the work rates, the key configuration, the system data
// and the load control with its player heap.
void StartPlayerLoad();
// Runs the pack reader and the load control until the data (kind, number) is there, for at most
// `frames` frames; whether it is there.
bool LoadUntil(int kind, int number, int frames = 10);
// The queued reads finish, the load control releases every record (the queued reads of the
// release finish too) and the player heap; the load record and the packs start afresh.
void EndPlayerLoad();

}  // namespace test
