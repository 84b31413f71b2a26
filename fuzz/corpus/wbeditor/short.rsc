wbeditor_start(0x00001250)
wbeditor_sizex(0)
wbeditor_sizey(100000)
wbeditor_windowname("a ""b"" c")
