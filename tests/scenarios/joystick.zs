# The stick pushed forward is the throttle; a lost connection is shown on every tick and the
# throttle kept; when the device answers again sampling goes on.
device joystick "Stick FF 3000"
start
stick -100
click ignition
wait 250
print
fault state-lost
wait 120
print
fault state-error
wait 120
print
fault clear
stick 60
wait 60
print
click exit
