device kind 4
start
print
key space
print
click exit
