# SPDX-License-Identifier: GPL-3.0-or-later
# net benchmarks
plintra_add_benchmark(net_hello_roundtrip SOURCES net/hello_roundtrip.cpp)

# The rules for a read that may be the rest of a chat line, weighed on honest games.
add_executable(net_split_line_rules net/split_line_bench.cpp)
target_link_libraries(net_split_line_rules PRIVATE plintra_logic)
