device mouse
project tests/scenarios/no-engine.tvp
start
print
click ignition
print
wait 200
print
