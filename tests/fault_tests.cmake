# SPDX-License-Identifier: GPL-3.0-or-later
# fault tests: hostile partners, lost connections, floods and crashes while saving.

# A partner in a process of its own, for the tests to kill.
add_executable(fault_peer fault/fault_peer.cpp)
target_link_libraries(fault_peer PRIVATE Qt6::Network)

add_executable(settings_saver fault/settings_saver.cpp)
target_link_libraries(settings_saver PRIVATE plintra_logic)

function(plintra_add_fault_test name)
    plintra_add_test(${name} SOURCES fault/${name}.cpp fault/fault_fixture.h ${ARGN})
    add_dependencies(${name} fault_peer settings_saver)
    target_compile_definitions(${name} PRIVATE
        FAULT_PEER_PATH="$<TARGET_FILE:fault_peer>"
        SETTINGS_SAVER_PATH="$<TARGET_FILE:settings_saver>")
endfunction()

plintra_add_fault_test(partner_killed_test)
plintra_add_fault_test(window_faults_test)
plintra_add_fault_test(flood_test)
plintra_add_fault_test(settings_crash_test)
plintra_add_fault_test(settings_full_disk_test)
# Needs root for its small file system: without it the test is skipped.
plintra_add_fault_test(quiet_partner_test)
plintra_add_fault_test(storm_test)
# Enters a network namespace of its own and makes the partner vanish with nft.
plintra_add_fault_test(vanished_partner_test)

# The program itself under an X server of the test's own, with few file descriptors.
plintra_add_fault_test(descriptors_test GAME_PORT)
target_compile_definitions(descriptors_test PRIVATE "PLINTRA_PROGRAM=\"$<TARGET_FILE:plintra>\"")
add_dependencies(descriptors_test plintra)
# Partners that come and go at every moment the window runs events inside a
# handler; each order of them in a run of the program of its own, all at once.
plintra_add_fault_test(restless_partners_test)
# A window that connects out to a host that never speaks, to an address that
# drops the connect and to a name that is never resolved; the last two in
# network and mount namespaces of its own (as root; they skip otherwise).
plintra_add_fault_test(guest_patience_test)
