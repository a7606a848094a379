# SPDX-License-Identifier: GPL-3.0-or-later
# storm benchmarks
plintra_add_benchmark(storm_bench SOURCES storm/storm_bench.cpp LIBS Qt6::Test)
target_include_directories(storm_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
