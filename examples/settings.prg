* A tour of the settings. Each function returns the value that the shell held
* before the call, and sends a new one only when one of the right kind is
* given. The simulated shell starts with every setting 0.
? "continuation:", SETCONT(.T.), SETCONT(), SETCONT(1), SETCONT()
* A number travels as its low byte: 300 as 44, -1 as 255.
? "keyboard:", SETKEYB(2), SETKEYB(300), SETKEYB()
* A byte of 80h or more reads back negative.
? "Alt keys:", SETALT(-1), SETALT(200), SETALT()
* SETDISPLAY sends whenever any argument is given: 0 for what is no number.
? "display:", SETDISPLAY(3), SETDISPLAY("x"), SETDISPLAY()
* The clock: switch, then the numbers for items 12 and 11, then item 13.
? "clock:", SETCLOCK(.T., 12, 30, .F.), SETCLOCK()
* The saver's switch is the byte of function 8, the one SETDISPLAY reads.
? "saver:", SETSAVER(.T., 5), SETSAVER(), SETDISPLAY()
* A program entry: four texts and five switches; the flag reads true once.
? "program entry:", SETPROGRAM("KSIEGA", "C:\FK", .T., .F., "Księga główna", "", .T., .F., .T.)
? "new program:", NEWPROGRAM(), NEWPROGRAM()
