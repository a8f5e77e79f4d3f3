? SETPROGRAM("prog", "", .T., .F., "a" + CHR(0) + "b", "x", .T., .F., .T.)
? NEWPROGRAM()
? SETPROGRAM(@p)
