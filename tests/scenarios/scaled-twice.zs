# The same user as ready-ignition-kill-ignition on a dialog drawn at twice the size: the clicks
# land on the scaled buttons, and the program does exactly what it does at the classic size.
scale 2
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
