# net benchmarks (ports 20900 and 20901)
plintra_add_benchmark(net_hello_roundtrip SOURCES net/hello_roundtrip.cpp)
