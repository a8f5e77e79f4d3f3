x := {1, {2, "b"}, .T.}
? x
// comment
?
? 1 + 
