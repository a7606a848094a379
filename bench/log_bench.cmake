# SPDX-License-Identifier: GPL-3.0-or-later
# log benchmarks: memory after a flood of chat, and the time to work one through
plintra_add_benchmark(log_bench SOURCES log/log_bench.cpp)
target_include_directories(log_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
