TAVENP-V4                    ## Tag of the control-file layout (the first line)
"Northern Namibian hake: constant catches, then fishing at Fmsy"   ## Projection title (<= 110 char)
namibian-hake-bootstrap.bio  ## BIO file written by "taven namibian-hake-bootstrap.inp"
0.2                          ## CV of a yearly variation of MSY (0 to 1; 0 = no variation)
BC 1                         ## Intervals BC (bias-corrected) or PC (percentile); smoothing 1 = on
0                            ## Starting years to drop from the plots
0 1 1                        ## Graphing program, trajectory file, R data file (1 = on)
7431                         ## Random-number seed (integer)
#
# Values on the lines above are read free-form: they are separated by blanks or commas, and
# whatever follows them on their line (like these "##" notes) is not read. A text value ends at
# its first blank, comma or slash ("/") unless it is quoted, so write a BIO file name that holds a
# folder in quotes:   'runs/2024/hake.bio'   or   "C:\stock assessments\hake.bio".
# A name without a folder is looked for in the folder of this control file.
#
# Projected years follow the last data year, one line each: a value and a target type.
#   YABS  a yield (catch) in the units of the data        YREL  yield / catch of the last data year
#   MSY   a yield as a multiple of MSY                     FREL  F / F of the last data year
#   FMSY  F as a multiple of Fmsy
# A line "x<count> <value> <type>" stands for <count> years; "#" starts a comment line; the line
# that begins with "%" ends the list.
#
x3 200 YABS                  # three years with a catch of 200 thousand tonnes
1.0 YREL                     # the catch of 1988 again
x2 0.8 MSY                   # two years at 80 % of MSY
x6 1.0 FMSY                  # six years fishing at Fmsy
%
