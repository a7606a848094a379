# SPDX-License-Identifier: GPL-3.0-or-later
# settings benchmarks: a config.cfg far larger than the program writes
plintra_add_benchmark(large_settings_bench SOURCES settings/large_settings_bench.cpp)
