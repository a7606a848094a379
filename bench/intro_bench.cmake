# intro benchmarks
