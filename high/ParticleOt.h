#pragma once
// The particle OT: per frame half the ordering table of the particle layer, flushed into draw
// bucket 14 by the application's draw.

// The opening and closing passes, and the current half's OT into its draw bucket.
void ParticleOtFlush();
