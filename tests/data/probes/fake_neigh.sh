#!/bin/sh
# Stands in for `ip -4 neigh show` in tests: fake_neigh.sh MODE [ARG]
case "$1" in
print) cat "$2" ;;                                   # print a recorded table
fail) echo "10.0.0.1 dev eth0 lladdr 00:11:22:33:44:55 REACHABLE"; exit "$2" ;;
hang) echo "10.0.0.1 dev eth0 lladdr 00:11:22:33:44:55 REACHABLE"; exec sleep 30 ;;
hang-child) echo "10.0.0.1 dev eth0 lladdr 00:11:22:33:44:55 REACHABLE"; sleep 3 ;;
mark) touch "$2" ;;                                  # leaves a trace that it ran
esac
