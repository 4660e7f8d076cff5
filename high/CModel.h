#pragma once
// Model instances and their draw programs.

// Fills the draw-program descriptors and queues the start-up ones.
void MdlInitPrograms();
