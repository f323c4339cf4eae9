a = WAVSource("b.wav")
v = FFVideoSource("c6ch")
return AudioDub(v, a).GetChannel(1,2)
