TAVENP-V4
"Two hundred projected years at 90 % of MSY"
current.bio
0.05
BC 1
0
0 0 0
12345
x199 0.9 MSY
1e-3 YABS
%
