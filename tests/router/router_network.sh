#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The sealed network of the router tests, made from inside the test's own
# network and mount namespaces (which become "home"): a "router" namespace
# between home (192.168.77.0/24, 2a0e:7700:1::/64) and an "internet"
# namespace whose only peer is the router's outside address. The outside
# side has a public-looking address so that miniupnpd serves it; no link
# of any of these leads out of the machine.
#   router_network.sh make OUTSIDE_ADDRESS FOLDER
set -eu

case "$1" in
make)
    outside=$2
    folder=$3
    mount -t tmpfs tmpfs /run/netns 2>/dev/null || { mkdir -p /run/netns && mount -t tmpfs tmpfs /run/netns; }
    ip netns add router
    ip netns add internet
    # No duplicate address detection: the link-local addresses that SSDP
    # over IPv6 needs are there at once.
    for space in "" "ip netns exec router" "ip netns exec internet"; do
        $space sysctl -q -w net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0
        $space ip link set lo up
    done

    ip link add lan0 type veth peer name rlan0 netns router
    ip link add wanpeer type veth peer name wan0 netns router
    ip link set wanpeer netns internet
    ip -n internet link set wanpeer name net0

    ip addr add 192.168.77.2/24 dev lan0
    # A second machine at home, whose forwards the tests make by hand.
    ip addr add 192.168.77.3/24 dev lan0
    ip -6 addr add 2a0e:7700:1::2/64 dev lan0 nodad
    ip link set lan0 up
    ip route add default via 192.168.77.1
    ip -6 route add default via 2a0e:7700:1::1

    ip -n router addr add 192.168.77.1/24 dev rlan0
    ip -n router -6 addr add 2a0e:7700:1::1/64 dev rlan0 nodad
    ip -n router addr add "$outside"/24 dev wan0
    ip -n router -6 addr add 2a0e:7700:2::1/64 dev wan0 nodad
    ip -n router link set rlan0 up
    ip -n router link set wan0 up
    ip netns exec router sysctl -q -w net.ipv4.ip_forward=1 net.ipv6.conf.all.forwarding=1

    friend=${outside%.*}.$(( ${outside##*.} == 9 ? 8 : 9 ))
    ip -n internet addr add "$friend"/24 dev net0
    ip -n internet -6 addr add 2a0e:7700:2::9/64 dev net0 nodad
    ip -n internet link set net0 up
    ip -n internet -6 route add default via 2a0e:7700:2::1

    # The router's firewall: nothing from outside gets in but what
    # miniupnpd's chains let in; home goes out masqueraded.
    ip netns exec router nft -f - <<NFT
table inet filter {
    chain forward {
        type filter hook forward priority 0; policy drop;
        ct state established,related accept
        iifname "rlan0" accept
        jump miniupnpd
    }
    chain miniupnpd {
    }
    chain prerouting {
        type nat hook prerouting priority dstnat; policy accept;
        jump prerouting_miniupnpd
    }
    chain prerouting_miniupnpd {
    }
    chain postrouting {
        type nat hook postrouting priority srcnat; policy accept;
        jump postrouting_miniupnpd
        oifname "wan0" meta nfproto ipv4 masquerade
    }
    chain postrouting_miniupnpd {
    }
}
NFT
    cat >"$folder/miniupnpd.conf" <<CONF
ext_ifname=wan0
ext_ifname6=wan0
listening_ip=rlan0
http_port=0
enable_natpmp=yes
enable_upnp=yes
secure_mode=yes
force_igd_desc_v1=no
system_uptime=yes
notify_interval=60
clean_ruleset_interval=600
min_lifetime=60
max_lifetime=86400
lease_file=$folder/leases
uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b
upnp_table_name=filter
upnp_nat_table_name=filter
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
    ;;
esac
