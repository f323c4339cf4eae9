V = FFVideoSource("a.mp4")
A = FFAudioSource("a.mp4",track=2)
return AudioDub(V, A)
