device mouse
fault effect-start
start
click ignition
print
wait 120
print
