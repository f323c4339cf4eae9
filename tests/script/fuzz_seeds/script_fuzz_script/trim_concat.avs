c = DirectShowSource("a.mp4")
c2 = Trim(c,0,24)
c3 = c2 + Trim(c,50,74)
return c3
