/*
 * Times the matrix product and the matrix-vector product, each fed its own last result, on
 * matrices built from two rotations and a fixed fourth row.
 */
#include <benchmark/benchmark.h>

#include "low/Vu0.h"

namespace {

FMATRIX MakeMatrix(float angle) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixY(&m, &m, angle);
  Vu0RotMatrixX(&m, &m, angle * 0.5f);
  m.m[3][0] = 1.0f;
  m.m[3][1] = 2.0f;
  m.m[3][2] = 3.0f;
  return m;
}

void Vu0MulMatrix(benchmark::State& state) {
  FMATRIX a = MakeMatrix(0.3f);
  const FMATRIX b = MakeMatrix(0.7f);
  for (auto _ : state) {
    // The benchmark shares this name; the argument types select the library function.
    Vu0MulMatrix(&a, &b, &a);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(Vu0MulMatrix);

void Vu0ApplyMatrix(benchmark::State& state) {
  const FMATRIX m = MakeMatrix(0.3f);
  FVECTOR v{1.0f, 2.0f, 3.0f, 1.0f};
  for (auto _ : state) {
    Vu0ApplyMatrix(&v, &m, &v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(Vu0ApplyMatrix);

}  // namespace
