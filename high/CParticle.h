#pragma once
// Particles: the emitter works of the effect engine and their ordering table.

// Closes the particle ordering table of the frame and links it into draw bucket 14.
void ParticleOtFlush();
