files = "a.mp4"
clip=DirectShowSource(files,fps=25.000,convertfps=true,timeout = 30000)
clip=clip.lanczosresize(640,360)
return clip
