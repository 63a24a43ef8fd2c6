Older layout, interval line left to its defaults
"current.bio"
x
smoothed bias-corrected limits
0
3
0 F, a second value on the line is not read
120.5, Y
2.5
f
