* The road of one request: a configuration procedure hands data slot 3 a new
* text, learns through a logical passed by reference whether it was written,
* and receives the slot's previous text. Run it with --trace to see every
* interrupt 2Fh request on the way.
? "shell loaded:", IS_SHELL()
written := .F.
previous := SETDATA(3, "Archiwum rozliczeń 2026", @written)
? "previous text:", previous
? "written:", written
* Read the slot again: no new text, so nothing is written.
? "slot 3 now:", SETDATA(3)
