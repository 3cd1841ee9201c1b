device mouse
start
snapshot @OUT@/main-dialog.png
minimize
snapshot @OUT@/minimized.png
restore
print
