# window benchmarks: five in a row, ClearBoard and the log, each against a floor
plintra_add_benchmark(window_bench SOURCES window/window_bench.cpp)
