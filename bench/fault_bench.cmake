# fault benchmarks
