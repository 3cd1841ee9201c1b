# No device: one warning, Ignition disabled, Engine Kill enabled; Engine Kill then Ignition runs
# the engine with nothing behind it.
device none
start
key Return
print
click kill
print
click ignition
wait 400
print
key Escape
