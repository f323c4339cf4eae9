FFIndex("a.mp4",cachefile="/tmp/a.ffindex")
FFVideoSource("a.mp4").lanczosresize(640,360).changefps(30).ConvertToYV12()
