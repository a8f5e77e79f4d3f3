n := 0
t := CHR(189) + CHR(162) + CHR(136) + CHR(134)
? _CPXCHANGE(t, 2, 3, @n), n
? _CPXSTRIP(_CPXCHANGE(t, 2, 3), .T., .F., @n), n
? SETSHADOW(REPLICATE("a" + CHR(0), 4), 7, 1)
