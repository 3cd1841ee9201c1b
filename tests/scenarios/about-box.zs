# The About box opens for system commands 16 and 31, not for 32; the engine runs on behind it.
device mouse
start
pointer 0
click ignition
syscommand 16
snapshot @OUT@/about-box.png
wait 330
key Return
syscommand 31
key Escape
syscommand 32
print
key alt+space
key Down
key Down
key Down
key Down
key Return
key Escape
