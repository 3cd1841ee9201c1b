# The keyboard: Tab reaches the trackbar, the arrow and paging keys move it, the slider's new
# size reaches the running effect; Enter, with no push button focused, is "E&xit".
device mouse
start
key alt+i
key Tab
key Tab
key Tab
print
key Right
key PageDown
print
key Home
print
key End
print
wait 60
key PageUp
slider 100
wait 60
print
key Return
