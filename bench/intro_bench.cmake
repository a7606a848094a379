# intro benchmarks
plintra_add_benchmark(intro_bench SOURCES intro/intro_bench.cpp)
