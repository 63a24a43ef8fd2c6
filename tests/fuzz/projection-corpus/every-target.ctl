tavenp-v4
'Every target type, a varying MSY and percentile limits'
'current.bio'
1.0
pc 0
-2
1 1 1
-2147483647
# comment lines may stand among the projected years
x2 150 YABS
X3 1.2 YREL
x0 5 MSY
0.5, MSY
1d0 FMSY
x4 0.0 FREL
2.5 FREL
%
lines after the "%" line are not read
