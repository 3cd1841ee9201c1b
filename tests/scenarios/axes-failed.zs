# A joystick whose Y range is refused: no message, the title names it, no project.
device joystick "Stick FF 3000"
fault axis-y
start
print
click ignition
wait 300
print
click kill
