SetMemoryMax(64)
try{
clip=DirectShowSource("a.mp4",fps=29.970,convertfps=true,timeout = 30000)
clip=TextSub(clip,"s.srt")
}catch(err_msg){
clip=BlankClip(width=640,height=360).Subtitle(err_msg)
}
return clip
