# desktop benchmarks
