'Older layout: five catches, then fishing at the F of the last data year'
current.bio
hake.prj
BC 1
2
10
200 Y
200 y
180 Y
180 Y
150 Y
1.0 F
1.0 f
0.8 F
0.8 F
0.5
F
