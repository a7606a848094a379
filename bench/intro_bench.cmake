# SPDX-License-Identifier: GPL-3.0-or-later
# intro benchmarks
plintra_add_benchmark(intro_bench SOURCES intro/intro_bench.cpp)
