# SPDX-License-Identifier: GPL-3.0-or-later
# fault benchmarks
plintra_add_benchmark(fault_soak SOURCES fault/soak_bench.cpp LIBS Qt6::Test)
