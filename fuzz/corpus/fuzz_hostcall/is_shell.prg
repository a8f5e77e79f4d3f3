? IS_SHELL()
? is_shell(1, "a", .T., NIL, {1, "a"}, {|| NIL}, 0d20261226)
