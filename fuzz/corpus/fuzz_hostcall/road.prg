* the road of one request
ok := .F.
old := SETDATA(3, "new text", @ok)
? old, ok
? SETDATA(3)
