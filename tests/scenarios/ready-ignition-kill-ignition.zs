# The mouse engine from start-up to Exit: Ignition, Engine Kill and Ignition again stop the kept
# effect twice before a fresh one starts; Exit while running destroys it without a stop.
device mouse
start
print
pointer 0
click ignition
wait 800
print
click kill
wait 300
print
click ignition
pointer 767
wait 500
print
click exit
