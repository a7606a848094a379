# net benchmarks
