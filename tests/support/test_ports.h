// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ports of the shared loopback that tests, benchmarks and fuzz targets may
// take, one range each, so that any of them can run beside any other. Every
// range lies below the kernel's ephemeral ports (32768 and up), where the
// system itself never hands one out to an outgoing connection.
//
// A program that needs ports takes a PortBlock on its range
// (support/port_block.h). Programs that run on the game's own port 15233
// take the CTest resource lock "port-15233" instead.

#include <QtGlobal>

#include <array>
#include <cstddef>

struct PortRange {
    const char* name;
    quint16 first;
    quint16 last;
};

namespace TestPorts {

// Tests
inline constexpr PortRange NetTwoWindows{"net_two_windows", 20000, 20399};
inline constexpr PortRange NetRawPeer{"net_raw_peer", 20400, 20599};
inline constexpr PortRange NetPartnerText{"net_partner_text", 20600, 20699};
inline constexpr PortRange NetSplitLine{"net_split_line", 20700, 20899};
inline constexpr PortRange WindowKeyboard{"window_keyboard", 21000, 21099};
inline constexpr PortRange PartnerKilled{"partner_killed_test", 21100, 21199};
inline constexpr PortRange WindowFaults{"window_faults_test", 21200, 21299};
inline constexpr PortRange Flood{"flood_test", 21300, 21399};
inline constexpr PortRange SettingsPlaces{"settings_places", 21400, 21499};
inline constexpr PortRange IntroSpecialFiles{"intro_special_files", 21600, 21699};
inline constexpr PortRange DesktopScreenshot{"desktop_screenshot", 21700, 21799};
inline constexpr PortRange WindowScreenSequence{"window_screen_sequence", 21800, 21899};
inline constexpr PortRange WindowBoard{"window_board", 22000, 22099};
inline constexpr PortRange WindowMain{"window_main", 22100, 22199};
inline constexpr PortRange SettingsFile{"settings_file", 22200, 22299};
inline constexpr PortRange QuietPartner{"quiet_partner_test", 22500, 22599};
inline constexpr PortRange Storm{"storm_test", 22600, 22699};
inline constexpr PortRange VanishedPartner{"vanished_partner_test", 22700, 22799};
inline constexpr PortRange IntroPlay{"intro_play_tests", 23000, 23099};
inline constexpr PortRange IntroClose{"intro_close_tests", 23100, 23199};
inline constexpr PortRange AboutWindow{"about_window", 23200, 23299};
inline constexpr PortRange DiscoveryAvahi{"discovery_avahi", 23300, 23399};
inline constexpr PortRange SupportPortBlock{"support_port_block", 23700, 23799};
inline constexpr PortRange DesktopWayland{"desktop_wayland", 24000, 24049};
inline constexpr PortRange DesktopAttention{"desktop_attention", 24050, 24099};
inline constexpr PortRange SettingsCopies{"settings_copies", 24500, 24519};
inline constexpr PortRange WindowLogCopy{"window_log_copy", 24520, 24539};
// Its ports are fixed in the test: 24401, 24402 and 24410.
inline constexpr PortRange GuestPatience{"guest_patience_test", 24400, 24419};
inline constexpr PortRange RestlessPartners{"restless_partners_test", 24420, 24439};

// Benchmarks and fuzz targets
inline constexpr PortRange NetHelloRoundtrip{"net_hello_roundtrip", 20900, 20999};
inline constexpr PortRange FaultSoak{"fault_soak", 21500, 21599};
inline constexpr PortRange DesktopXBytes{"desktop_x_bytes_bench", 21900, 21999};
inline constexpr PortRange StormBench{"storm_bench", 22300, 22399};
inline constexpr PortRange LogBench{"log_bench", 22400, 22499};
inline constexpr PortRange DesktopClick{"desktop_click_bench", 22800, 22899};
inline constexpr PortRange WindowBench{"window_bench", 22900, 22999};
inline constexpr PortRange DiscoveryBench{"discovery_bench", 23400, 23499};
inline constexpr PortRange IntroBench{"intro_bench", 23500, 23599};
inline constexpr PortRange WindowFuzz{"window_fuzz", 23600, 23699};
inline constexpr PortRange CopyBench{"copy_bench", 24550, 24559};
inline constexpr PortRange FloodShareBench{"flood_share_bench", 24560, 24569};
inline constexpr PortRange LargeSettingsBench{"large_settings_bench", 24570, 24579};

// The router test's ports are used inside its sealed networks only.
inline constexpr PortRange RouterReal{"router_real", 24200, 24299};

inline constexpr std::array All{
    NetTwoWindows, NetRawPeer, NetPartnerText, NetSplitLine, WindowKeyboard, PartnerKilled,
    WindowFaults, Flood, SettingsPlaces, IntroSpecialFiles, DesktopScreenshot, WindowScreenSequence,
    WindowBoard, WindowMain, SettingsFile, QuietPartner, Storm, VanishedPartner, IntroPlay,
    IntroClose, AboutWindow, DiscoveryAvahi, SupportPortBlock, DesktopWayland, DesktopAttention, SettingsCopies, WindowLogCopy, GuestPatience, RestlessPartners, NetHelloRoundtrip, FaultSoak, DesktopXBytes,
    StormBench, LogBench, DesktopClick, WindowBench, DiscoveryBench, IntroBench, WindowFuzz, CopyBench, FloodShareBench, LargeSettingsBench,
    RouterReal,
};

inline constexpr quint16 GamePort = 15233;
inline constexpr quint16 FirstEphemeralPort = 32768;

constexpr bool overlap(const PortRange& a, const PortRange& b)
{
    return a.first <= b.last && b.first <= a.last;
}

constexpr bool wellFormed()
{
    for (std::size_t i = 0; i < All.size(); ++i) {
        const PortRange& range = All[i];
        if (range.first > range.last || range.last >= FirstEphemeralPort)
            return false;
        if (range.first <= GamePort && GamePort <= range.last)
            return false;
        for (std::size_t j = i + 1; j < All.size(); ++j)
            if (overlap(range, All[j]))
                return false;
    }
    return true;
}

static_assert(wellFormed(), "test port ranges must not overlap, nor take the game's port or an ephemeral one");

} // namespace TestPorts
