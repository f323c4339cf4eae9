c = FFVideoSource("a.mp4")
c.crop(4,6,1912,1068).AddBorders(3,5,3,5).DisplayRatio("16:9")
