# SPDX-License-Identifier: GPL-3.0-or-later
# log benchmarks: memory after a flood of chat, and the time to work one through
plintra_add_benchmark(log_bench SOURCES log/log_bench.cpp)
target_include_directories(log_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# Copying the whole log at its bound, on the offscreen platform or on Xvfb
plintra_add_benchmark(copy_bench SOURCES log/copy_bench.cpp)
# The share of a core a chat flood costs
plintra_add_benchmark(flood_share_bench SOURCES log/flood_share_bench.cpp)
