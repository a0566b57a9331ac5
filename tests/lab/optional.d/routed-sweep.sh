# A routed block for sweep benchmarks: 10.79.0.0/16 behind the router, dropped there (blackhole,
# so no neighbour look-ups anywhere) except three addresses the router holds itself and answers.
# Brought up with `lab.sh up --with routed-sweep`.
lab_exec rtr ip route add blackhole 10.79.0.0/16
for address in 10.79.0.1 10.79.7.77 10.79.15.254; do
    lab_exec rtr ip addr add "$address/32" dev lo
done
