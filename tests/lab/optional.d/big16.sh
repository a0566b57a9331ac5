# A large directly attached subnet for benchmarks: the scanner gets eth1 at 10.78.0.10/16 and a
# few live peers are scattered over it. Brought up with `lab.sh up --with big16`.
lab_subnet 3 10.78.0.0/16
lab_attach scan 10.78.0.10 eth1
lab_peer big1 10.78.0.20
lab_peer big2 10.78.37.5
lab_peer big3 10.78.128.77
lab_peer big4 10.78.255.254
