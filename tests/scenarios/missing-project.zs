device mouse
project missing
start
snapshot @OUT@/missing-project-box.png
key Escape
print
